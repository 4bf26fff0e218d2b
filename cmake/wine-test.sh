#!/usr/bin/env bash
# The Windows test programs under CTest: each program runs once under Wine, and each of its
# tests is then a CTest test of its own that reports its result from that run. A process start
# under Wine costs far more than a test, so the names cost nothing in time.
#   wine-test.sh run EXE        runs the whole program and keeps its output beside it; fails only
#                               when the program did not run to its end (crashed, or hung)
#   wine-test.sh EXE ARGS...    CTest's emulator for the program: --gtest_list_tests lists the
#                               tests (for CTest to name them); --gtest_filter=TEST reports what
#                               TEST printed in the kept run, and fails when it failed
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "$1" = run ]; then
  exe=$2
  results=${exe%.exe}.results.txt
  rm -f "$results"
  status=0
  "$here/wine-run.sh" "$exe" >"$results.part" 2>&1 || status=$?
  cat "$results.part"
  # GoogleTest's last lines: a program that got there has a result for each of its tests.
  if ! grep -q '^\[==========\] [0-9]* tests\? from .* ran\.' "$results.part"; then
    echo "wine-test.sh: $(basename "$exe") ended (status $status) before its tests had run" >&2
    exit 1
  fi
  mv "$results.part" "$results"
  exit 0
fi

exe=$1; shift
test=
for arg in "$@"; do
  case "$arg" in
    --gtest_list_tests) exec "$here/wine-run.sh" "$exe" "$@" ;;
    --gtest_filter=*) test=${arg#--gtest_filter=} ;;
  esac
done
results=${exe%.exe}.results.txt
if [ -z "$test" ] || [ ! -f "$results" ]; then
  echo "wine-test.sh: no kept run of $(basename "$exe") to read $test from" >&2
  exit 1
fi
# The test's own lines, from its start to its result line (a failed value-parameterized test's
# result line goes on with ", where GetParam() = ...").
awk -v test="$test" '
  { sub(/\r$/, "") }
  $0 == "[ RUN      ] " test { inside = 1 }
  inside { print }
  inside && (index($0, "[       OK ] " test " ") == 1 || index($0, "[  SKIPPED ] " test " ") == 1) {
    found = 1; exit 0
  }
  inside && (index($0, "[  FAILED  ] " test " ") == 1 || index($0, "[  FAILED  ] " test ",") == 1) {
    found = 1; failed = 1; exit 0
  }
  END {
    if (!found) { print "wine-test.sh: " test " has no result in the kept run"; exit 1 }
    exit failed
  }' "$results"
