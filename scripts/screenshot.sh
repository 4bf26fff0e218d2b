#!/usr/bin/env bash
# Starts Sequora.exe under Wine on a private Xvfb display with a few sample files and saves a
# picture of the screen.
# Usage: scripts/screenshot.sh [OUT.png] [BUILD_DIR]   (defaults: build/screenshot.png, build/windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshot.png}")
build=$(realpath -m "${2:-$root/build/windows}")
exe="$build/src/app/Sequora.exe"
[ -f "$exe" ] || { echo "screenshot.sh: $exe is missing; build the Sequora target first" >&2; exit 1; }

# A private display, whatever DISPLAY says.
# The shared set-up scripts are written for interactive shells: run them without -e.
unset DISPLAY
set +e
. "$root/scripts/xvfb-env.sh"
. "$root/scripts/wine-env.sh" "$build"
set -e
[ -n "${DISPLAY:-}" ] || { echo "screenshot.sh: cannot start Xvfb" >&2; exit 1; }

samples=$(mktemp -d)
wm_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${sequora_xvfb_pid:-}" ] && kill "$sequora_xvfb_pid" 2>/dev/null || true
  rm -rf "$samples"
}
trap cleanup EXIT

for name in "Holiday 2019.jpg" "beach.JPG" "Sunset at sea.png" "notes.txt"; do
  printf 'sample %s\n' "$name" > "$samples/$name"
done
mkdir "$samples/Trip photos"
args=()
for f in "$samples"/*; do args+=("$(winepath -w "$f" 2>/dev/null)"); done

/usr/lib/wine/wine64 "$exe" "${args[@]}" >/dev/null 2>&1 &
app_pid=$!
if ! timeout 60 xdotool search --sync --name '^Sequora$' >/dev/null 2>&1; then
  echo "screenshot.sh: the Sequora window did not appear" >&2
  exit 1
fi
# Let the first paint finish: wait until the window reports itself viewable, then one more
# round trip through the X server.
timeout 10 xdotool search --sync --onlyvisible --name '^Sequora$' >/dev/null 2>&1 || true
xdpyinfo >/dev/null 2>&1
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "$out"
