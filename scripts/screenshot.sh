#!/usr/bin/env bash
# Starts Sequora.exe under Wine on a private Xvfb display with a few sample files and saves a
# picture of it. Wine's own desktop (800x600) stands in for a window manager, so the window has
# its frame and title bar as on Windows.
# Usage: scripts/screenshot.sh [OUT.png] [BUILD_DIR]   (defaults: build/screenshot.png, build/windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshot.png}")
build=$(realpath -m "${2:-$root/build/windows}")
exe="$build/src/app/Sequora.exe"
[ -f "$exe" ] || { echo "screenshot.sh: $exe is missing; build the Sequora target first" >&2; exit 1; }

# A private display, whatever DISPLAY says. The shared set-up scripts are written for
# interactive shells: run them without -e.
unset DISPLAY
set +e
. "$root/scripts/xvfb-env.sh"
. "$root/scripts/wine-env.sh" "$build"
set -e
[ -n "${DISPLAY:-}" ] || { echo "screenshot.sh: cannot start Xvfb" >&2; exit 1; }

samples=$(mktemp -d)
shot=$(mktemp --suffix=.png)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${sequora_xvfb_pid:-}" ] && kill "$sequora_xvfb_pid" 2>/dev/null || true
  rm -rf "$samples" "$shot"
}
trap cleanup EXIT

printf 'a picture, or so it says\n' > "$samples/Holiday 2019.jpg"
printf 'sand\n' > "$samples/beach.JPG"
printf 'red sky\n' > "$samples/Sunset at sea.png"
printf 'remember the towels\n' > "$samples/notes.txt"
mkdir "$samples/Trip photos"
args=()
for f in "$samples"/*; do args+=("$(winepath -w "$f" 2>/dev/null)"); done

width=800 height=600
/usr/lib/wine/wine64 explorer "/desktop=Shot,${width}x${height}" "$exe" "${args[@]}" >/dev/null 2>&1 &
app_pid=$!
if ! timeout 60 xdotool search --sync --name '^Shot - Wine desktop$' >/dev/null 2>&1; then
  echo "screenshot.sh: Wine's desktop did not appear" >&2
  exit 1
fi

# The window is inside Wine's desktop, out of xdotool's sight: wait until it covers part of the
# desktop and is painted (unpainted areas are pure black; text alone is far less).
ready=
for _ in $(seq 1 120); do
  import -window root -crop "${width}x${height}+0+0" +repage "$shot" 2>/dev/null || continue
  desk=$(convert "$shot" -format "%[pixel:p{$((width - 2)),$((height - 2))}]" info:)
  black=$(convert "$shot" -fill white +opaque black -fill black -opaque black -format '%[fx:1-mean]' info:)
  rest=$(convert "$shot" -fill white +opaque "$desk" -fill black -opaque "$desk" -format '%[fx:1-mean]' info:)
  if awk -v b="$black" -v d="$rest" 'BEGIN { exit !(b < 0.03 && d < 0.85) }'; then
    ready=1
    break
  fi
  sleep 0.5
done
[ -n "$ready" ] || { echo "screenshot.sh: the Sequora window was not painted in time" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
cp "$shot" "$out"
echo "$out"
