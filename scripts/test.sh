#!/usr/bin/env bash
# The whole test suite: the native Linux build and tests, a short round of the attack rounds
# (sequora-cli killed at timed moments and at the Nth call, two at once, crafted records), the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the run and its undo on real
# file systems (tests/fs/matrix.sh: loop devices, FUSE, an overlay, sshfs; skipped with the
# reason where this machine has none), a short run of every fuzz target, then the Windows build
# with its tests under Wine (window tests on a private Xvfb display). A C++ file not laid out as
# .clang-format says fails it first; with CI=true, compiler warnings fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Every C++ file laid out as .clang-format says, before anything is built.
scripts/check-format.sh
jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

for preset in linux linux-asan; do
  cmake --preset "$preset" -DSEQUORA_WARNINGS_AS_ERRORS=$werror >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
  if [ "$preset" = linux ]; then
    # A short round of bench/apply/attack.sh (its full rounds take about half an hour).
    ROUNDS=3 COUNT=5000 NTH_COUNT=50 bench/apply/attack.sh build/linux
  fi
done

tests/fs/matrix.sh build/linux

# The fuzz targets (clang, libFuzzer), each for a fixed number of inputs from its corpus.
cmake --preset fuzz -DSEQUORA_WARNINGS_AS_ERRORS=$werror >/dev/null
cmake --build --preset fuzz -j"$jobs"
ctest --preset fuzz -j"$jobs"

cmake --preset windows -DSEQUORA_WARNINGS_AS_ERRORS=$werror >/dev/null
cmake --build --preset windows -j"$jobs"
# The display first: Wine's services, started with the prefix, keep the display they find
# (so any left from an earlier display are stopped).
WINEPREFIX="$PWD/build/windows/wineprefix" wineserver -k 2>/dev/null || true
. scripts/xvfb-env.sh
. scripts/wine-env.sh build/windows
status=0
ctest --preset windows -j"$jobs" || status=$?
wineserver -k 2>/dev/null || true
[ -n "${sequora_xvfb_pid:-}" ] && kill "$sequora_xvfb_pid" 2>/dev/null || true
exit $status
