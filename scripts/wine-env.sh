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
else
  # Wine's background services start with the first program of a session and keep its output
  # open; started here, they hold /dev/null instead of a test's output, which CTest would
  # otherwise wait on forever.
  /usr/lib/wine/wine64 cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi
