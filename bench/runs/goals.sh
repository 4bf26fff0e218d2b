#!/usr/bin/env bash
# The figures of a run and everything around it, each beside its own floor in one call, the
# commands of a comparison taking turns round by round (a shared machine drifts; a ratio of
# neighbours holds). Prints each goal's medians and ratio at the end:
#   0  --apply of COUNT files in /dev/shm (record and identity checks on) beside a floor of one
#      stat and one no-replace rename per file by full path, perl rename and mmv (wall time)
#   1  the plan of BIG shuffled paths in 10 folders from a pipe (--null --files-from -) beside
#      `find -printf | sort` on the same folders: CPU time, and peak RSS per entry
#   2  the record of a COUNT-file run in one folder (IMG_000001.jpg -> 000001 - IMG_000001.jpg):
#      bytes per row
#   3  the syncs of a one-file --apply (before and after its first rename); one file beside
#      `mv -n` with the state folder on tmpfs, and on a disk beside the floor of one synced
#      record and one rename
#   4  --history with 100 records of COUNT rows each beside a bare --version
#   5  --undo of a COUNT-file run beside the run (both with the progress line on a terminal);
#      the peak RSS per row of undoing a BIG-file run; the peak RSS of an undo whose record has
#      one enormous damaged line beside the same undo without it
# Usage: bench/runs/goals.sh [BUILD_DIR]   (default build/linux)
#   GOALS="0 1 2 3 4 5"  COUNT=100000  BIG=1000000  RUNS=5  ONE_RUNS=200  DISK_DIR=BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/linux}" && pwd)
for tool in "$build/src/cli/sequora-cli" "$build/bench/apply/apply_floor"; do
  [ -x "$tool" ] || { echo "missing $tool: build $build first" >&2; exit 2; }
done
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v file-rename >/dev/null || missing+=(rename)
command -v mmv >/dev/null || missing+=(mmv)
command -v strace >/dev/null || missing+=(strace)
command -v script >/dev/null || missing+=(bsdutils)
. scripts/apt-install.sh
apt_install ${missing[@]+"${missing[@]}"}
shm=$(mktemp -d /dev/shm/sequora-goals.XXXXXX)
disk=$(mktemp -d "${DISK_DIR:-$build}/sequora-goals.XXXXXX")
trap 'rm -rf "$shm" "$disk"' EXIT
python3 bench/runs/goals.py "$build" "$shm" "$disk"
