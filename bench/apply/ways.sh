#!/usr/bin/env bash
# The checks and renames of one folder of COUNT files in /dev/shm in each way a checked run could
# take (ways.cpp), the ways taking turns round by round: the median wall and processor time of
# each, and each ratio to the serial way (what a run does in one folder). Shows whether moving
# the identity checks to a second thread or into io_uring shortens the run on this machine, and
# what it costs in processor time.
# Usage: bench/apply/ways.sh [BUILD_DIR]   (default build/linux)
#   COUNT=100000  RUNS=5  WAYS="serial pipelined ahead interleaved uring uring-linked"
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/linux}" && pwd)
ways_tool="$build/bench/apply/apply_ways"
[ -x "$ways_tool" ] || { echo "missing $ways_tool: build $build first" >&2; exit 2; }
count=${COUNT:-100000}
runs=${RUNS:-5}
ways=${WAYS:-"serial pipelined ahead interleaved uring uring-linked"}
shm=$(mktemp -d /dev/shm/sequora-ways.XXXXXX)
trap 'rm -rf "$shm"' EXIT
python3 - "$ways_tool" "$shm" "$count" "$runs" $ways <<'PY'
import os, shutil, statistics, subprocess, sys
tool, shm, count, runs, ways = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:]
folder = os.path.join(shm, "files")
names = [f"src-{k:07d}.dat" for k in range(1, count + 1)]
wall = {w: [] for w in ways}
cpu = {w: [] for w in ways}
for round_ in range(runs + 1):  # the first round warms the caches
    for way in ways:
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name in names:
            os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY, 0o644))
        out = subprocess.run([tool, way, folder], capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit(f"{way} failed: {out.stdout}{out.stderr}")
        _, w, c, _ = out.stdout.split()
        if round_ > 0:
            wall[way].append(float(w))
            cpu[way].append(float(c))
base = ways[0]
def ratio(a, b):
    return statistics.median(x / y for x, y in zip(a, b))
print(f"the checks and renames of {count:,} files in one folder of /dev/shm "
      f"(median of {runs} rounds; ratios to '{base}', median of the rounds' ratios)")
for way in ways:
    print(f"  {way:<13} wall {statistics.median(wall[way]):7.0f} ms {ratio(wall[way], wall[base]):5.2f}x"
          f"   CPU {statistics.median(cpu[way]):7.0f} ms {ratio(cpu[way], cpu[base]):5.2f}x")
PY
