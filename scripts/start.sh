#!/usr/bin/env bash
# Builds Sequora for Windows and starts its window: under Wine on Linux, with any paths given
# added to the list. Needs a display (DISPLAY set to a running X server).
# SEQUORA_WIN_BUILD_DIR chooses another build folder than build/windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SEQUORA_WIN_BUILD_DIR:-$root/build/windows}

"$root/scripts/deps.sh"
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "start.sh: no X display; run it from a desktop session, set DISPLAY, or use: xvfb-run -a scripts/start.sh [PATH...]" >&2
  exit 1
fi
cmake --preset windows -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target Sequora -j2

# Paths as Windows sees them, so the files given are added as command-line files.
args=()
for path in "$@"; do
  if [ -e "$path" ]; then
    args+=("$(winepath -w "$(realpath "$path")" 2>/dev/null)")
  else
    args+=("$path")
  fi
done

# The shared set-up script is written for interactive shells: source it without -e.
set +e
. "$root/scripts/wine-env.sh" "$build"
set -e
exec /usr/lib/wine/wine64 "$build/src/app/Sequora.exe" "${args[@]}"
