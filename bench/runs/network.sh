#!/usr/bin/env bash
# --apply and --undo on a network mount beside mmv on the same files: sshfs to an sshd of our
# own on 127.0.0.1, where every call is a round trip. Two layouts: ONE files in one folder, and
# TEN files in ten folders ("photo N.jpg" -> "N - photo N.jpg", back by --undo; mmv renames them
# to "x N.jpg" and back, folder by folder). The commands take turns round by round; prints the
# median wall time of each and the ratios to mmv's. Needs root (FUSE) and exits 0 with a message
# where there is no FUSE.
# Usage: bench/runs/network.sh [BUILD_DIR]   (default build/linux)   ONE=3000 TEN=10000 RUNS=3
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/linux}" && pwd)
cli="$build/src/cli/sequora-cli"
[ -x "$cli" ] || { echo "missing $cli: build $build first" >&2; exit 2; }
[ -e /dev/fuse ] || { echo "network bench skipped: no FUSE on this machine"; exit 0; }
missing=()
command -v sshfs >/dev/null || missing+=(sshfs)
[ -x /usr/sbin/sshd ] || missing+=(openssh-server)
command -v ssh >/dev/null || missing+=(openssh-client)
command -v mmv >/dev/null || missing+=(mmv)
command -v bc >/dev/null || missing+=(bc)
. scripts/apt-install.sh
apt_install ${missing[@]+"${missing[@]}"}
ONE=${ONE:-3000} TEN=${TEN:-10000} RUNS=${RUNS:-3}

work=$(mktemp -d /tmp/sequora-network.XXXXXX)
sshd_pid=
cleanup() {
  mountpoint -q "$work/mnt" && { umount "$work/mnt" 2>/dev/null || umount -l "$work/mnt"; }
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
. tests/fs/loopback-sshd.sh
mount_sshfs "$work/remote" "$work/mnt" || { echo "network bench: sshfs did not mount" >&2; exit 1; }
export XDG_STATE_HOME=$work/state

# make LAYOUT FOLDERS COUNT: COUNT empty photos spread over FOLDERS folders, made on the server
# side (the bench times renaming, not making files).
make_set() {
  local folders=$2 count=$3 f
  rm -rf "${work:?}/remote/$1"
  for f in $(seq 1 "$folders"); do
    mkdir -p "$work/remote/$1/album$f"
    (cd "$work/remote/$1/album$f" && seq 1 $((count / folders)) | sed 's/.*/photo &.jpg/' |
      tr '\n' '\0' | xargs -0 touch)
  done
}
now() { date +%s.%N; }
declare -A times
add_time() { times[$1]="${times[$1]:-} $2"; }
timed() {  # NAME COMMAND...: runs the command, adds its wall time to NAME's
  local name=$1 start end
  shift
  start=$(now)
  "$@" >/dev/null 2>&1 || { echo "network bench: $name failed" >&2; exit 1; }
  end=$(now)
  add_time "$name" "$(echo "$end - $start" | bc)"
}
ours_apply() {
  (cd "$work/mnt/$1" && find . -name '*.jpg' -print0 |
    "$cli" --null --files-from - --apply --base "" --count 0)
}
ours_undo() { "$cli" --undo --apply; }
mmv_there() {  # LAYOUT FROM TO: mmv in each folder of the layout
  local d
  for d in "$work/mnt/$1"/album*; do (cd "$d" && mmv "$2" "$3"); done
}
mmv_apply() { mmv_there "$1" 'photo *.jpg' 'x #1.jpg'; }
mmv_undo() { mmv_there "$1" 'x *.jpg' 'photo #1.jpg'; }

for round in $(seq 1 "$RUNS"); do
  for layout in one ten; do
    if [ "$layout" = one ]; then make_set one 1 "$ONE"; else make_set ten 10 "$TEN"; fi
    # Each command meets the files as the last one left them: sshfs caches what it has seen.
    timed "$layout ours apply" ours_apply "$layout"
    timed "$layout ours undo" ours_undo
    timed "$layout mmv apply" mmv_apply "$layout"
    timed "$layout mmv undo" mmv_undo "$layout"
  done
  echo "round $round of $RUNS done" >&2
done

median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
printf '%-6s %-6s %10s %10s %8s\n' layout what sequora mmv ratio
for layout in one ten; do
  for what in apply undo; do
    ours=$(echo "${times[$layout ours $what]}" | median)
    theirs=$(echo "${times[$layout mmv $what]}" | median)
    printf '%-6s %-6s %9.2fs %9.2fs %7.2fx\n' "$layout" "$what" "$ours" "$theirs" \
      "$(echo "$ours / $theirs" | bc -l)"
  done
done
echo "(goal: each ratio at most 0.50; one: $ONE files in one folder, ten: $TEN in ten folders)"
