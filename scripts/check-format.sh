#!/usr/bin/env bash
# Checks that every tracked C++ file is formatted as .clang-format says; prints
# what differs and fails otherwise. `clang-format -i FILE` mends a file.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "formatting: $(git ls-files -- '*.cpp' '*.h' | wc -l) files as .clang-format says"
