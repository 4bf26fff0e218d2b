#!/usr/bin/env bash
# Pictures of the main window as a person sees it: starts window_shot.exe under Wine on a
# private Xvfb display with a few sample files, and saves a PNG of every state of a scenario
# (window_shot.exe says where the window is and waits while the picture is taken).
# Usage: scripts/screenshot.sh [--dpi N] [--build DIR] [--screen] OUT_DIR [SCENARIO]
#   SCENARIO defaults to "resize"; --dpi sets Wine's screen dpi for this run (default 96);
#   --screen saves the whole screen, so the window's place shows, not only the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dpi=96
build=$root/build/windows
screen=no
while [ $# -gt 0 ]; do
  case "$1" in
    --dpi) dpi=$2; shift 2 ;;
    --screen) screen=yes; shift ;;
    --build) build=$(realpath -m "$2"); shift 2 ;;
    *) break ;;
  esac
done
out=$(realpath -m "${1:?usage: screenshot.sh [--dpi N] [--build DIR] [--screen] OUT_DIR [SCENARIO]}")
scenario=${2:-resize}
exe="$build/tools/window_shot/window_shot.exe"
[ -f "$exe" ] || { echo "screenshot.sh: $exe is missing; build the window_shot target first" >&2; exit 1; }
mkdir -p "$out"

# A private display, whatever DISPLAY says. The shared set-up scripts are written for
# interactive shells: run them without -e.
unset DISPLAY
export SEQUORA_XVFB_SCREEN=1920x1200
# Wine's services keep the display (and its size) they were started with: start them afresh.
WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
set +e
. "$root/scripts/xvfb-env.sh"
. "$root/scripts/wine-env.sh" "$build"
set -e
[ -n "${DISPLAY:-}" ] || { echo "screenshot.sh: cannot start Xvfb" >&2; exit 1; }

samples=$(mktemp -d)
set_dpi() {
  local reg
  reg=$(mktemp)
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' "$1" > "$reg"
  /usr/lib/wine/wine64 regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1 || true
  rm -f "$reg"
}
cleanup() {
  set_dpi 96
  wineserver -k 2>/dev/null || true
  [ -n "${sequora_xvfb_pid:-}" ] && kill "$sequora_xvfb_pid" 2>/dev/null || true
  rm -rf "$samples"
}
trap cleanup EXIT
# Always set, so a run that was stopped before it could set 96 back leaves no trace.
set_dpi "$dpi"

printf 'a picture, or so it says\n' > "$samples/Holiday 2019.jpg"
printf 'sand\n' > "$samples/beach.JPG"
printf 'red sky\n' > "$samples/Sunset at sea.png"
printf 'remember the towels\n' > "$samples/notes.txt"
mkdir "$samples/Trip photos"
args=()
for f in "$samples"/*; do args+=("$(winepath -w "$f" 2>/dev/null)"); done

coproc shot { /usr/lib/wine/wine64 "$exe" "$scenario" "${args[@]}" 2>/dev/null; }
shot_pid=$shot_PID
while IFS=' ' read -r word name left top right bottom <&"${shot[0]}"; do
  [ "$word" = shot ] || continue
  bottom=${bottom%$'\r'}
  file="$out/$scenario-$name-${dpi}dpi.png"
  if [ "$screen" = yes ]; then
    import -window root "$file"
  else
    import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$file"
  fi
  echo "$file"
  echo next >&"${shot[1]}"
done
# Only the program: a bare `wait` would also wait for the display, which runs until cleanup.
wait "$shot_pid" 2>/dev/null || true
