#!/usr/bin/env bash
# Builds sequora-cli natively and shows the plan for the given paths (placeholder until the
# window lands).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake --preset linux -S "$root" >/dev/null
cmake --build "$root/build/linux" --target sequora-cli -j"$(nproc)"
exec "$root/build/linux/src/cli/sequora-cli" "$@"
