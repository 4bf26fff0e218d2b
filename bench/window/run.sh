#!/usr/bin/env bash
# The window at a million rows under Wine, each figure beside what it is held to, in one run:
#  - the window adding COUNT existing files (window_bench.exe --add) beside sequora-cli.exe
#    planning the same files, side by side under hyperfine (at most 1.3x wanted);
#  - the window's peak memory per row during that add (at most 250 B wanted), counting the
#    paths it was given as well as its own rows;
#  - window_bench.exe: one keystroke in Base name with ROWS rows beside the same with 10 rows
#    (at most 2x wanted).
# Usage: bench/window/run.sh [BUILD_DIR]   (default build/windows; COUNT=1000000, ROWS=1000000,
# RUNS=1: under Wine each add of a million existing files takes minutes)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/windows}" && pwd)
count=${COUNT:-1000000}
rows=${ROWS:-1000000}
runs=${RUNS:-1}
bench="$build/bench/window/window_bench.exe"
cli="$build/src/cli/sequora-cli.exe"
for tool in "$bench" "$cli"; do
  [ -f "$tool" ] || { echo "missing $tool: build $build first" >&2; exit 2; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 2; }

# The files are made natively (making them under Wine takes far longer) where Wine sees them
# on drive Z:.
work=$(mktemp -d "${BENCH_DIR:-/dev/shm}/sequora-bench-window.XXXXXX")
set +e  # the environment scripts carry on past what is already running
. scripts/xvfb-env.sh
. scripts/wine-env.sh "$build"
set -e
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true; [ -n "${sequora_xvfb_pid:-}" ] && kill "$sequora_xvfb_pid" 2>/dev/null || true' EXIT
(mkdir "$work/files" && cd "$work/files" && seq -f 'src-%07g.dat' 1 "$count" | xargs touch)
windows_dir="Z:$(echo "$work/files" | tr / '\\')"
seq -f "$windows_dir\\src-%07g.dat" 1 "$count" >"$work/list"
list_windows="Z:$(echo "$work/list" | tr / '\\')"

wine=/usr/lib/wine/wine64
hyperfine --style basic --runs "$runs" --export-json "$work/result.json" \
  -n "window: add $count existing files" "$wine '$bench' --add '$list_windows' >>'$work/add.log'" \
  -n "sequora-cli.exe: plan of the same files" "$wine '$cli' --files-from '$list_windows' >/dev/null"
cat "$work/add.log"
"$wine" "$bench" --rows "$rows" | tee "$work/keys.log" || true
python3 - "$work/result.json" "$work/add.log" "$work/keys.log" <<'PY'
import json, re, sys
results = json.load(open(sys.argv[1]))["results"]
window, cli = results[0]["median"], results[1]["median"]
peaks = [float(m) for m in re.findall(r"peak memory (\d+) B per row", open(sys.argv[2]).read())]
ratio = re.search(r"keystroke ratio .*?: ([\d.]+)", open(sys.argv[3]).read())
print(f"\nunder Wine (wall time, median of {len(results[0]['times'])}):")
print(f"  add vs sequora-cli.exe plan: {window * 1000:9.0f} ms vs {cli * 1000:9.0f} ms"
      f"  {window / cli:5.2f}x (at most 1.30x)")
if peaks:
    print(f"  peak memory per row:         {max(peaks):9.0f} B (at most 250 B)")
if ratio:
    print(f"  keystroke, many to 10 rows:  {float(ratio.group(1)):9.2f}x (at most 2x)")
PY
