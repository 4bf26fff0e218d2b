#!/usr/bin/env bash
# The window under Wine adding 100,000 existing files (window_bench.exe --add) beside
# sequora-cli.exe planning the same files under Wine, side by side under hyperfine; then the
# window benchmark's own figures (keystrokes with 10 and 100,000 rows).
# Usage: bench/window/run.sh [BUILD_DIR]   (default build/windows; COUNT=100000, RUNS=5)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/windows}" && pwd)
count=${COUNT:-100000}
runs=${RUNS:-5}
bench="$build/bench/window/window_bench.exe"
cli="$build/src/cli/sequora-cli.exe"
for tool in "$bench" "$cli"; do
  [ -f "$tool" ] || { echo "missing $tool: build $build first" >&2; exit 2; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 2; }

# The files are made natively (making them under Wine takes far longer) where Wine sees them
# on drive Z:.
work=$(mktemp -d /dev/shm/sequora-bench-window.XXXXXX)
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
hyperfine --style basic --runs "$runs" --warmup 1 --export-json "$work/result.json" \
  -n "window: add $count existing files" "$wine '$bench' --add '$list_windows'" \
  -n "sequora-cli.exe: plan of the same files" "$wine '$cli' --files-from '$list_windows' >/dev/null"
python3 - "$work/result.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
cli = results[1]["median"]
print(f"\nunder Wine (wall time, median of {len(results[0]['times'])}, ratio to sequora-cli.exe):")
for r in results:
    print(f"  {r['command']:<42} {r['median'] * 1000:9.1f} ms  {r['median'] / cli:5.2f}x")
PY
echo
"$wine" "$bench" || true
