#!/usr/bin/env bash
# The plan of a folder of photos sorted by when they were taken (--sort taken, which opens each
# file and reads its first window) beside the same plan sorted by file time (--sort time, one
# statx a file): 10,000 JPEG photos of two cameras, each with its own EXIF date, made from the
# test sample tests/media/jpeg-subsec-offset.jpg and lengthened to a camera's file size with a
# hole (so that the folder costs no disk space while each file is as long as a photo). The two
# plans take turns (hyperfine), the files in the page cache as after a first look; with COLD=1
# (root) the cache is dropped before every run, which slows everything else on the machine.
# Prints the medians and their ratio.
# Usage: bench/taken/run.sh [BUILD_DIR]   (default build/linux)
#   COUNT=10000  RUNS=10  SIZE=4M (each photo's length)  DISK_DIR=BUILD_DIR  COLD=0
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/linux}" && pwd)
count=${COUNT:-10000}
runs=${RUNS:-10}
size=${SIZE:-4M}
disk_root=${DISK_DIR:-$build}
cli="$build/src/cli/sequora-cli"
sample=tests/media/jpeg-subsec-offset.jpg
[ -x "$cli" ] || { echo "missing $cli: build $build first" >&2; exit 2; }
. scripts/apt-install.sh
command -v hyperfine >/dev/null || apt_install hyperfine

work=$(mktemp -d "$disk_root/sequora-bench-taken.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos"
# Two cameras' names, dates over two weeks in no order of the names, file times in another.
python3 - "$sample" "$work/photos" "$count" <<'PY'
import os, random, re, sys
sample, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
template = open(sample, "rb").read()
at = re.search(rb"\d{4}:\d\d:\d\d \d\d:\d\d:\d\d", template).start()
rng = random.Random(30)
for i in range(count):
    name = f"IMG_{i:05d}.JPG" if i % 2 else f"2026071{i % 10}_{i:06d}.jpg"
    second = rng.randrange(14 * 86400)
    date = b"2026:07:%02d %02d:%02d:%02d" % (1 + second // 86400, second // 3600 % 24,
                                             second // 60 % 60, second % 60)
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(template[:at] + date + template[at + 19:])
    os.utime(path, (1.7e9 + rng.randrange(10**6),) * 2)
PY
find "$work/photos" -type f -exec truncate -s "$size" {} +
find "$work/photos" -type f -print0 >"$work/paths"
echo "$count photos of $size each (holes past the first KiB) in $work/photos"
echo "file system: $(stat -f -c %T "$work")"

prepare=true
[ "${COLD:-0}" = 1 ] && prepare="sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'"
plan() { echo "'$cli' --null --files-from '$work/paths' --sort $1 --base '' --count 0"; }
hyperfine -N --warmup 1 --runs "$runs" --prepare "$prepare" --export-json "$work/times.json" \
  -n taken "$(plan taken)" -n time "$(plan time)" >/dev/null
python3 - "$work/times.json" "$count" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
count = int(sys.argv[2])
for name in ("taken", "time"):
    r = results[name]
    print(f"--sort {name:<6} median {r['median'] * 1000:8.1f} ms  "
          f"(min {r['min'] * 1000:.1f}, max {r['max'] * 1000:.1f}; "
          f"{r['median'] / count * 1e6:.1f} us a photo)")
print(f"taken / time: {results['taken']['median'] / results['time']['median']:.2f}x")
PY
