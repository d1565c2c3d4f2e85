#!/usr/bin/env bash
# Installs what is missing, builds dockel with its tests, warnings stopping the
# build, and runs every test through CTest with the preset's test settings (the
# sanitize preset leaves out the end-to-end tests). Extra arguments go to the
# configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/preset.sh"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DDOCKEL_BUILD_TESTS=ON -DDOCKEL_WERROR=ON "$@"
# Test presets are read from the current folder.
cd "$root"
ctest --preset "$preset" --test-dir "$build" --parallel "$(nproc)"
