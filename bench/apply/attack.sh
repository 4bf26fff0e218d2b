#!/usr/bin/env bash
# The attack rounds: sequora-cli killed with SIGKILL at timed moments of a run (then its undo),
# at the Nth rename, record write and sync of a run and of its undo (strace's fault injection),
# two runs or undos of the same files at once, and crafted records. After every round each file
# is under its own name with its own content (two at once: under one of its names), no
# temporary name is left, and every record tells what happened (the records of two at once,
# replayed, give what the folder holds). Prints each round's problems and the counts at the end.
# Usage: bench/apply/attack.sh [BUILD_DIR]   (default build/linux)
#   KINDS="timed nth concurrent crafted"  ROUNDS=10 (timed kills, and rounds of each pairing)
#   COUNT=20000 (files of a timed or two-at-once round)  NTH_COUNT=300 (files of a kill at the
#   Nth call)  NTH_EVERY=1 (every Nth rename tried)  DIR=/dev/shm  SEED=random
# Exit 0 when no round found a problem, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build/linux}" && pwd)
cli="$build/src/cli/sequora-cli"
[ -x "$cli" ] || { echo "missing $cli: build $build first" >&2; exit 2; }
work=$(mktemp -d "${DIR:-/dev/shm}/sequora-attack.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 bench/apply/attack.py "$cli" "$work"
