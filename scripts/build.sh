#!/usr/bin/env bash
# Configures and builds dockel in a build folder (default: build/).
# Extra arguments go to the configure step, e.g. -DDOCKEL_DB_PATH=/abs/bdd.db.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DOCKEL_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja "$@"
cmake --build "$build" --parallel "$(nproc)"
