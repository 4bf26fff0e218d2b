#!/usr/bin/env bash
# Runs installer_tests.exe against an installer made now from the build (cpack, as the package
# step makes it), in a Wine prefix made fresh for this run inside WORK_DIR (never ~/.wine, nor the
# prefix the other Windows tests share) and on a private Xvfb display. The prefix stays for a look
# after a failure; the next run starts from nothing again.
# Usage: run.sh CPACK BUILD_DIR TEST_EXE WORK_DIR
set -euo pipefail
cpack=$1 build=$2 exe=$3 work=$4
rm -rf "$work"
mkdir -p "$work/wineprefix"
export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
# No Gecko or Mono prompts; and no menu entries on the Linux desktop for the shortcuts the
# installer makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A display of its own too: the window this test opens must not take the focus from the window
# tests that run beside it.
unset DISPLAY
. "$(dirname "$0")/../../scripts/xvfb-env.sh"
trap 'wineserver -k 2>/dev/null || true; [ -n "${sequora_xvfb_pid:-}" ] && kill "$sequora_xvfb_pid"' EXIT

# The installer is made while Wine makes the prefix; each takes seconds.
"$cpack" -G NSIS --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 &
cpack_pid=$!
# Wine's background services, started with the prefix, hold /dev/null rather than the test's
# output, which CTest would otherwise wait for them to close.
wineserver -p </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1 || true
# Without a window manager, closing a managed window waits for one that never answers (see
# scripts/wine-env.sh); Wine reads this when the program starts.
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\AppDefaults\Sequora.exe\X11 Driver' \
  /v Managed /d N /f </dev/null >/dev/null 2>&1
if ! wait "$cpack_pid"; then
  cat "$work/cpack.log" >&2
  exit 1
fi
installers=("$work"/package/*-setup.exe)
[ "${#installers[@]}" -eq 1 ] && [ -f "${installers[0]}" ] || {
  echo "no installer in $work/package" >&2
  exit 1
}
SEQUORA_INSTALLER=${installers[0]} /usr/lib/wine/wine64 "$exe"
