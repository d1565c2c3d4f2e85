#!/usr/bin/env bash
# Configures and builds dockel with a preset of CMakePresets.json (see
# scripts/preset.sh: DOCKEL_PRESET, DOCKEL_BUILD_DIR). Extra arguments go to the
# configure step, e.g. -DDOCKEL_DB_PATH=/abs/bdd.db.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/preset.sh"
cmake -S "$root" --preset "$preset" -B "$build" "$@"
cmake --build "$build" --parallel "$(nproc)"
