#!/usr/bin/env bash
# Builds the Debian package for every user of a machine into build-package/:
# a Release build installed under /usr whose program and tool read the shared
# account database /var/lib/dockel/bdd.db. Extra arguments go to the configure
# step; DOCKEL_PACKAGE_DIR names another build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DOCKEL_PACKAGE_DIR:-$root/build-package}
"$root/scripts/install-deps.sh"
# The release preset: optimised, without the tests and benchmarks.
cmake -S "$root" --preset release -B "$build" -DCMAKE_INSTALL_PREFIX=/usr \
  -DDOCKEL_DB_PATH=/var/lib/dockel/bdd.db -DDOCKEL_PACKAGE=ON "$@"
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
rm -f "$build"/dockel_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/dockel_*.deb
