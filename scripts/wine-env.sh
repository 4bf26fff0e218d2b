#!/usr/bin/env bash
# Sourced: keeps one wineserver alive for the whole run in the build folder's own Wine prefix
# (never ~/.wine), making the prefix first if it is missing, so that each test process starts
# in a fraction of a second.
# Usage: . scripts/wine-env.sh BUILD_DIR
sequora_build=$(cd "$1" && pwd)
export WINEPREFIX="$sequora_build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix in $WINEPREFIX"
  /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1 || true
fi
# On a bare X server (no window manager) hiding or destroying a managed window waits for a
# window manager that never answers. The test and benchmark programs need none, so Wine is told
# to leave their windows unmanaged; it reads this when a program starts, so it goes into the
# prefix first. Starting a program here also starts Wine's background services, which then hold
# /dev/null instead of a test's output (CTest would otherwise wait for them to close it).
sequora_reg=$(mktemp)
{
  printf 'REGEDIT4\n\n'
  for sequora_exe in ui_tests.exe window_bench.exe window_shot.exe; do
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\X11 Driver]\n"Managed"="N"\n\n' "$sequora_exe"
  done
} > "$sequora_reg"
/usr/lib/wine/wine64 regedit /S "$(winepath -w "$sequora_reg" 2>/dev/null)" </dev/null >/dev/null 2>&1 || true
rm -f "$sequora_reg"
unset sequora_reg sequora_exe
