#!/usr/bin/env bash
# The renaming run and its undo on real file systems: each made fresh on a loop device, through
# FUSE, as an overlay with the files in its lower layer, or over sshfs to an sshd on 127.0.0.1;
# on each, the same cases, ending in a table (file system x case: passed, FAILED or skipped).
#   run      four files get numbered names, each keeping its content
#   outside  a file outside the set holds a new name: that row fails, the file keeps its content
#   case     1.JPG 2.JPG -> 1.jpg 2.jpg (a change of case only), then undone
#   clash    the plan where case is ignored: 1.JPG -> 2.jpg meets 2.JPG (held by another row);
#            where FAT's names hold, a name with '?' is a problem of the plan
#   undo     the first run taken back: every file under its old name with its content
#   replaced a renamed file removed and another of the same size written under its new name:
#            undo leaves it alone (and never puts it under the old name)
#   kill     a run of 200 files killed part-way (SIGKILL once some have arrived), then undone
#   cut      a run of 6 files killed at its third call of each way to rename (the no-replace
#            rename, link, unlink, plain rename: whichever the file system takes), then undone
# Needs root (mount, loop devices, FUSE); what this machine cannot mount is skipped with the
# reason. Usage: tests/fs/matrix.sh [BUILD_DIR]   (default build/linux); FILESYSTEMS chooses.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/linux}" && pwd)
cli="$build/src/cli/sequora-cli"
[ -x "$cli" ] || { echo "missing $cli: build $build first" >&2; exit 2; }
all="ext4 ext2 xfs btrfs exfat-fuse fat-fuse ntfs-3g overlay sshfs vfat exfat"
filesystems=${FILESYSTEMS:-$all}
cases="run outside case clash undo replaced kill cut"

work=$(mktemp -d /tmp/sequora-fs-matrix.XXXXXX)
loops=()
sshd_pid=
# Every mount below the work folder goes, the last made first, then the loop devices and sshd.
cleanup() {
  local m
  for m in $(awk -v w="$work/" 'index($2, w) == 1 {print $2}' /proc/mounts | tac); do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null
  done
  for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null; done
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
declare -A result reason

have() { command -v "$1" >/dev/null 2>&1; }
# start_sshd: an sshd of our own on 127.0.0.1 (keys and config under $work/ssh).
. tests/fs/loopback-sshd.sh
kernel_has() { grep -qw "$1" /proc/filesystems || modprobe "$1" 2>/dev/null; }

# Makes the file system $1 and mounts it on $work/$1/mnt; on failure, says why in $why. Runs in
# the script's own shell (not in a command substitution): the mounts, loop devices and sshd it
# starts are remembered for the clean-up.
why=
mount_fs() {
  local status=0
  mount_fs_or_say "$@" 3>"$work/why" >/dev/null 2>&1 || status=$?
  why=$(cat "$work/why")
  return $status
}
say() { echo "$1" >&3; }
mount_fs_or_say() {
  local fs=$1 dir=$work/$1 img loop
  mkdir -p "$dir/mnt"
  img=$dir/image
  if [ "$(id -u)" -ne 0 ]; then say "not root"; return 1; fi
  case $fs in
    ext4 | ext2 | xfs | btrfs | vfat | exfat)
      [ -e /dev/loop-control ] || { say "no loop devices"; return 1; }
      local kernel=$fs mkfs
      [ "$fs" = vfat ] && kernel=vfat
      kernel_has "$kernel" || { say "the kernel has no $kernel driver"; return 1; }
      truncate -s 320M "$img"
      case $fs in
        ext4) mkfs=(mkfs.ext4 -q -F) ;;
        ext2) mkfs=(mkfs.ext2 -q -F -I 128) ;;  # small inodes keep no birth time
        xfs) mkfs=(mkfs.xfs -q -f) ;;
        btrfs) mkfs=(mkfs.btrfs -q -f) ;;
        vfat) mkfs=(mkfs.vfat) ;;
        exfat) mkfs=(mkfs.exfat) ;;
      esac
      have "${mkfs[0]}" || { say "no ${mkfs[0]}"; return 1; }
      "${mkfs[@]}" "$img" >/dev/null 2>&1 || { say "${mkfs[0]} failed"; return 1; }
      mount -o loop "$img" "$dir/mnt" 2>/dev/null || { say "mount failed"; return 1; }
      ;;
    exfat-fuse | ntfs-3g)
      [ -e /dev/fuse ] || { say "no FUSE"; return 1; }
      [ -e /dev/loop-control ] || { say "no loop devices"; return 1; }
      truncate -s 320M "$img"
      if [ "$fs" = exfat-fuse ]; then
        have mkfs.exfat && have mount.exfat-fuse || { say "no exfatprogs or exfat-fuse"; return 1; }
        mkfs.exfat "$img" >/dev/null 2>&1 || { say "mkfs.exfat failed"; return 1; }
      else
        have mkntfs && have ntfs-3g || { say "no ntfs-3g"; return 1; }
        mkntfs -q -F -f "$img" >/dev/null 2>&1 || { say "mkntfs failed"; return 1; }
      fi
      loop=$(losetup -f --show "$img" 2>/dev/null) || { say "no free loop device"; return 1; }
      loops+=("$loop")
      if [ "$fs" = exfat-fuse ]; then
        mount.exfat-fuse "$loop" "$dir/mnt" >/dev/null 2>&1 || { say "mount failed"; return 1; }
      else
        ntfs-3g "$loop" "$dir/mnt" >/dev/null 2>&1 || { say "mount failed"; return 1; }
      fi
      ;;
    fat-fuse)
      [ -e /dev/fuse ] || { say "no FUSE"; return 1; }
      have fusefat && have mkfs.vfat || { say "no fusefat or dosfstools"; return 1; }
      truncate -s 64M "$img"
      mkfs.vfat "$img" >/dev/null 2>&1 || { say "mkfs.vfat failed"; return 1; }
      fusefat -o rw+ "$img" "$dir/mnt" >/dev/null 2>&1 || { say "mount failed"; return 1; }
      ;;
    overlay)
      kernel_has overlay || { say "the kernel has no overlay driver"; return 1; }
      # The cases make their files in the lower layer (prepare_files), before it is mounted.
      mkdir -p "$dir/lower" "$dir/upper" "$dir/work"
      return 0
      ;;
    sshfs)
      [ -e /dev/fuse ] || { say "no FUSE"; return 1; }
      have sshfs && [ -x /usr/sbin/sshd ] || { say "no sshfs or openssh-server"; return 1; }
      start_sshd || { say "sshd did not start"; return 1; }
      mkdir -p "$dir/remote"
      mount_sshfs "$dir/remote" "$dir/mnt" || { say "sshfs failed"; return 1; }
      ;;
  esac
}

# The folder a case works in on file system $1, with the files "name=content" made in it.
# On the overlay the files go to the lower layer and the overlay is mounted over them.
prepare_files() {
  local fs=$1 case=$2; shift 2
  local dir=$work/$fs base
  if [ "$fs" = overlay ]; then
    base=$dir/lower/$case
  else
    base=$dir/mnt/$case
  fi
  mkdir -p "$base"
  local spec
  for spec in "$@"; do printf '%s' "${spec#*=}" >"$base/${spec%%=*}"; done
  if [ "$fs" = overlay ]; then
    mountpoint -q "$dir/mnt" && { umount "$dir/mnt"; }
    mount -t overlay overlay -o "lowerdir=$dir/lower,upperdir=$dir/upper,workdir=$dir/work" \
      "$dir/mnt" || return 1
  fi
  echo "$dir/mnt/$case"
}

# "name=content" of every file in a folder, sorted, one a line.
contents() {
  (cd "$1" && for f in $(ls -A | sort); do printf '%s=%s\n' "$f" "$(cat "$f")"; done)
}
expect() {  # DIR "name=content"...: the folder holds exactly these
  local got want
  got=$(contents "$1")
  shift
  want=$(printf '%s\n' "$@" | sort)
  [ "$got" = "$want" ] && return 0
  echo "expected: $(echo $want) got: $(echo $got)"
  return 1
}

apply() { "$cli" --apply --base "" --count 0 --pad 2 --sort natural "$@" >"$log" 2>&1; }
undo() { "$cli" --undo --apply >"$log" 2>&1; }

case_run() {
  local d
  d=$(prepare_files "$1" run IMG_1.JPG=a IMG_2.JPG=bb IMG_3.JPG=ccc IMG_10.JPG=dddd) || return 1
  apply "$d"/IMG_*.JPG || { show_log; return 1; }
  expect "$d" 01_-_IMG_1.jpg=a 02_-_IMG_2.jpg=bb 03_-_IMG_3.jpg=ccc 04_-_IMG_10.jpg=dddd
}

case_undo() {
  local d=$work/$1/mnt/run
  [ -d "$d" ] || { echo "no run to undo"; return 1; }
  undo || { show_log; return 1; }
  expect "$d" IMG_1.JPG=a IMG_2.JPG=bb IMG_3.JPG=ccc IMG_10.JPG=dddd
}

case_outside() {
  local d
  d=$(prepare_files "$1" outside IMG_1.JPG=a IMG_2.JPG=bb 02_-_IMG_2.jpg=outsider) || return 1
  # The plan shows the taken name; --skip-problems lets the run try it anyway, so that the file
  # system's own refusal to replace is what keeps the outsider.
  apply --skip-problems "$d"/IMG_1.JPG "$d"/IMG_2.JPG &&
    { echo "the run did not report the taken name"; return 1; }
  expect "$d" 01_-_IMG_1.jpg=a IMG_2.JPG=bb 02_-_IMG_2.jpg=outsider || return 1
  undo || { show_log; return 1; }
  expect "$d" IMG_1.JPG=a IMG_2.JPG=bb 02_-_IMG_2.jpg=outsider
}

case_case() {
  local d
  d=$(prepare_files "$1" case 1.JPG=one 2.JPG=two) || return 1
  "$cli" --apply --base "   " --count 0 --pad 1 "$d"/1.JPG "$d"/2.JPG >"$log" 2>&1 ||
    { show_log; return 1; }
  expect "$d" 1.jpg=one 2.jpg=two || return 1
  undo || { show_log; return 1; }
  expect "$d" 1.JPG=one 2.JPG=two
}

ignores_case() { case $1 in exfat-fuse | fat-fuse | vfat | exfat) return 0 ;; esac; return 1; }

case_clash() {
  local d status
  d=$(prepare_files "$1" clash 1.JPG=one 2.JPG=two) || return 1
  # In the list's order 1.JPG -> 2.jpg finds 2.JPG's name taken where case is ignored (the safe
  # order, the default, renames 2.JPG first).
  "$cli" --check --order list --start 2 --count 0 --pad 1 --base "   " "$d"/1.JPG "$d"/2.JPG \
    >"$log" 2>&1
  status=$?
  if ignores_case "$1"; then
    [ $status -eq 1 ] && grep -q "held by another row" "$log" || { show_log; return 1; }
  else
    [ $status -eq 0 ] || { show_log; return 1; }
  fi
  "$cli" --check --base 'a?b' --count 0 "$d"/1.JPG >"$log" 2>&1
  status=$?
  if ignores_case "$1"; then
    [ $status -eq 1 ] && grep -q "does not take this name" "$log" || { show_log; return 1; }
  else
    [ $status -eq 0 ] || { show_log; return 1; }
  fi
  expect "$d" 1.JPG=one 2.JPG=two
}

case_replaced() {
  local d other='new photo Z'
  d=$(prepare_files "$1" replaced a.jpg="old photo A") || return 1
  touch -d '2020-01-02 03:04:05' "$d/a.jpg"
  "$cli" --apply --base Trip --count 0 "$d/a.jpg" >"$log" 2>&1 || { show_log; return 1; }
  rm "$d/1_-_Trip.jpg"
  # fusefat keeps no time across a rename: there only the length tells (a file of the same
  # length in its place is taken back, which the README says).
  [ "$1" = fat-fuse ] && other='new photo Z, longer'
  printf '%s' "$other" >"$d/1_-_Trip.jpg"
  undo && { echo "undo took back another file"; return 1; }
  expect "$d" "1_-_Trip.jpg=$other"
}

# The log of the last command, without the rows that stayed as they were (a table of 200 rows
# would hide the few that tell why a case failed).
show_log() {
  grep -v 'unchanged.\?$' "$log"
}

# Starts the command and kills it (SIGKILL) once $1 names have arrived in folder $2.
run_killed_after() {
  local arrivals=$1 folder=$2; shift 2
  local fifo=$work/events pid watcher
  rm -f "$fifo" && mkfifo "$fifo"
  inotifywait -m -q -e moved_to -e create --format x "$folder" >"$fifo" 2>/dev/null &
  watcher=$!
  exec 9<"$fifo"
  sleep 0.2  # the watch is set up before the first rename (inotifywait has no ready signal)
  "$@" >"$log" 2>&1 &
  pid=$!
  local seen=0 line
  while read -r -t 20 line <&9; do
    seen=$((seen + 1))
    [ "$seen" -ge "$arrivals" ] && break
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  exec 9<&-
}

case_kill() {
  local d specs=() want=() i body
  # Each file of its own length, as photos are: where a file system keeps no inode across a
  # rename, files of one length and one last write cannot be told apart (the undo then leaves
  # them, never replacing).
  for i in $(seq 1 200); do
    body=$(printf "%0${i}d" "$i")
    specs+=("$i.dat=$body")
    want+=("$i.dat=$body")
  done
  d=$(prepare_files "$1" kill "${specs[@]}") || return 1
  # Renumbered in place in the safe order: 1..300 -> 2..301, the last file first.
  run_killed_after 40 "$d" "$cli" --apply --order safe --start 2 --count 0 --pad 1 \
    --base "   " --sort natural "$d"/*.dat
  [ "$(contents "$d")" != "$(printf '%s\n' "${want[@]}" | sort)" ] ||
    { echo "the run was not killed part-way"; return 1; }
  if ! undo; then
    # Killed in the instant between making a placeholder and marking it as ours, the run leaves
    # an empty file that cannot be told from one of the user's: the undo leaves the rows that
    # need its name (nothing replaced) and takes them back once it is removed (see the README).
    local empties
    empties=$(find "$d" -maxdepth 1 -type f -empty)
    [ -n "$empties" ] && [ "$(printf '%s\n' "$empties" | wc -l)" -eq 1 ] || { show_log; return 1; }
    rm -- "$empties"
    "$cli" --undo 1 --apply >"$log" 2>&1 || { show_log; return 1; }
  fi
  expect "$d" "${want[@]}"
}

case_cut() {
  command -v strace >/dev/null || { echo "no strace"; return 1; }
  local call d specs=() i
  for i in 1 2 3 4 5 6; do specs+=("$i.dat=$(printf "%0${i}d" "$i")"); done
  for call in renameat2 linkat unlinkat renameat; do
    rm -rf "$XDG_STATE_HOME"
    d=$(prepare_files "$1" "cut-$call" "${specs[@]}") || return 1
    (strace -f -o /dev/null -e "inject=$call:signal=SIGKILL:when=3" "$cli" --apply --order safe \
      --start 2 --count 0 --pad 1 --base "   " --sort natural "$d"/*.dat >"$log" 2>&1)
    # A run killed before it recorded anything has nothing to undo.
    if [ -d "$XDG_STATE_HOME/sequora/runs" ] && [ -n "$(ls -A "$XDG_STATE_HOME/sequora/runs")" ]; then
      undo || { echo "killed at $call:"; show_log; return 1; }
    fi
    expect "$d" "${specs[@]}" || { echo "killed at $call"; return 1; }
  done
}

log=$work/log
export XDG_STATE_HOME=$work/state
for fs in $filesystems; do
  if ! mount_fs "$fs"; then
    for c in $cases; do result[$fs,$c]=skipped; done
    reason[$fs]=$why
    continue
  fi
  for c in $cases; do
    rm -rf "$XDG_STATE_HOME"
    # undo takes back the record of run, which the state of run's case holds.
    [ "$c" = undo ] && [ -d "$work/state-run-$fs" ] && cp -a "$work/state-run-$fs" "$XDG_STATE_HOME"
    if out=$(case_$c "$fs" 2>&1); then
      result[$fs,$c]=passed
    else
      result[$fs,$c]=FAILED
      echo "--- $fs $c: $out" >&2
    fi
    [ "$c" = run ] && cp -a "$XDG_STATE_HOME" "$work/state-run-$fs"
  done
done

printf '%-11s' "fs"
for c in $cases; do printf ' %-8s' "$c"; done
echo
failed=0
for fs in $filesystems; do
  printf '%-11s' "$fs"
  for c in $cases; do
    printf ' %-8s' "${result[$fs,$c]}"
    [ "${result[$fs,$c]}" = FAILED ] && failed=$((failed + 1))
  done
  [ -n "${reason[$fs]:-}" ] && printf ' (%s)' "${reason[$fs]}"
  echo
done
[ "$failed" -eq 0 ] && echo "file system matrix: every case passed or was skipped"
exit $((failed > 0))
