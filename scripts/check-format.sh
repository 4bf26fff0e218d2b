#!/usr/bin/env bash
# Fails when a C++ file of the tree is not laid out as .clang-format says; `clang-format -i FILE`
# (or this script with --fix) lays it out.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "Not formatted (see above): scripts/check-format.sh --fix lays every file out." >&2
  exit 1
fi
