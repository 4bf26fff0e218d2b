#!/usr/bin/env bash
# Runs a Windows program under Wine in the build folder's own prefix (never ~/.wine).
# The prefix and a persistent wineserver are made by scripts/wine-env.sh; this only uses them.
set -e
exe=$1; shift
build=${SEQUORA_WIN_BUILD:-}
if [ -z "$build" ]; then
  # The executables live somewhere below the build folder; find its top by the cache file.
  d=$(cd "$(dirname "$exe")" && pwd)
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d=$(dirname "$d"); done
  build=$d
fi
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The program's output goes through a file of our own: Wine's background processes that the
# program starts (the desktop, the RPC service) inherit its output and keep it open for many
# seconds after it ends. Whoever reads our output (CTest) would wait for them, and the desktop,
# gone by then, would start afresh for the next program.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
/usr/lib/wine/wine64 "$exe" "$@" >"$out" 2>&1 </dev/null || status=$?
cat "$out"
exit $status
