#!/usr/bin/env bash
# The whole test suite: native Linux build and tests, then the Windows build with its
# tests under Wine (window tests on a private Xvfb display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

cmake --preset linux >/dev/null
cmake --build --preset linux -j"$jobs"
ctest --preset linux -j"$jobs"

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
# The display first: Wine's services, started with the prefix, keep the display they find.
. scripts/xvfb-env.sh
. scripts/wine-env.sh build/windows
status=0
ctest --preset windows -j"$jobs" || status=$?
wineserver -k 2>/dev/null || true
[ -n "${sequora_xvfb_pid:-}" ] && kill "$sequora_xvfb_pid" 2>/dev/null || true
exit $status
