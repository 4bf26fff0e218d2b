#!/usr/bin/env bash
# Renames 10,000 and 100,000 files in /dev/shm to numbered names with sequora-cli --apply, the
# floor (bench/apply/floor.cpp), perl rename and mmv, side by side under hyperfine; prints the
# medians and each one's ratio to the floor.
# Usage: bench/apply/run.sh [BUILD_DIR]   (default build/linux; COUNTS="10000 100000", RUNS=5)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/linux}" && pwd)
counts=${COUNTS:-"10000 100000"}
runs=${RUNS:-5}
cli="$build/src/cli/sequora-cli"
floor="$build/bench/apply/apply_floor"
for tool in "$cli" "$floor"; do
  [ -x "$tool" ] || { echo "missing $tool: build $build first" >&2; exit 2; }
done

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v file-rename >/dev/null || missing+=(rename)
command -v mmv >/dev/null || missing+=(mmv)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d /dev/shm/sequora-bench-apply.XXXXXX)
trap 'rm -rf "$work"' EXIT
dir="$work/files"

# The sources sort the same bytewise and in any locale, so every tool gives file k of the sorted
# list the same new name: k padded to 6 digits, then ".dat".
make_files() {  # N
  rm -rf "$dir" && mkdir "$dir" && (cd "$dir" && seq -f 'src-%07g.dat' 1 "$1" | xargs touch)
}
make_lists() {  # N: the inputs the tools read (made once, outside the timings)
  seq -f "$dir/src-%07g.dat" 1 "$1" >"$work/paths"
  seq -f 'src-%07g.dat' 1 "$1" >"$work/names"
}
expect_numbered() {  # N TOOL: every file has its numbered name, nothing else is there
  local got
  got=$(cd "$dir" && ls -f | grep -v '^\.\.\?$' | sort | md5sum)
  if [ "$got" != "$(seq -f '%06g.dat' 1 "$1" | md5sum)" ]; then
    echo "$2 did not give the numbered names" >&2
    exit 1
  fi
}

cmd_cli="'$cli' --apply --count 0 --base '   ' --pad 6 --spaces keep --files-from '$work/paths' >/dev/null"
cmd_floor="'$floor' '$dir'"
cmd_rename="cd '$dir' && file-rename -e 'our \$n; \$_ = sprintf(\"%06d.dat\", ++\$n)' <'$work/names'"
# Debian's mmv takes one FROM/TO pattern pair and no pairs on standard input; the names carry
# their number after a leading 0 (src-0000001.dat), so one pair gives the same numbered names.
cmd_mmv="cd '$dir' && mmv -r 'src-?*.dat' '#2.dat'"

report=()
for n in $counts; do
  make_lists "$n"
  for tool in cli floor rename mmv; do
    make_files "$n"
    var="cmd_$tool"
    bash -c "${!var}"
    expect_numbered "$n" "$tool"
  done
  json="$work/result-$n.json"
  hyperfine --style basic --runs "$runs" --export-json "$json" \
    --prepare "rm -rf '$dir' && mkdir '$dir' && cd '$dir' && seq -f 'src-%07g.dat' 1 $n | xargs touch" \
    -n "sequora-cli --apply" "$cmd_cli" \
    -n "floor" "$cmd_floor" \
    -n "perl rename" "$cmd_rename" \
    -n "mmv" "$cmd_mmv"
  report+=("$(python3 - "$json" "$n" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
median = {r["command"]: r["median"] for r in results}
floor = median["floor"]
lines = [f"{int(sys.argv[2]):,} files (median, ratio to the floor):"]
for name, m in median.items():
    lines.append(f"  {name:<22} {m:8.3f} s  {m / floor:5.2f}x")
print("\n".join(lines))
PY
)")
done
echo
printf '%s\n' "${report[@]}"
