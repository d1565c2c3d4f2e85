#!/usr/bin/env bash
# Runs every benchmark built into the bench folder of a build (default: build/);
# each prints its figures beside the limit it is measured against.
# Usage: bench/run.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${DOCKEL_BUILD_DIR:-$root/build}}
# Benchmarks that open windows need a screen; without one, Qt's offscreen one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
status=0
found=0
while IFS= read -r -d '' bench; do
  found=1
  echo "== ${bench#"$build"/bench/}"
  "$bench" || status=1
done < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x -not -path '*/CMakeFiles/*' -print0 | sort -z)
if [ "$found" = 0 ]; then
  echo "no benchmark built in $build/bench" >&2
  exit 1
fi
exit "$status"
