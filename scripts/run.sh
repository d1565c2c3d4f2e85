#!/usr/bin/env bash
# Installs what is missing, builds dockel, creates an empty account database at
# the configured path when there is none, and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/preset.sh"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
db=$(sed -n 's/^DOCKEL_DB_PATH:FILEPATH=//p' "$build/CMakeCache.txt")
if [ ! -e "$db" ]; then
  mkdir -p "$(dirname "$db")"
  "$build/tools/dockel-db/dockel-db" init
  echo "created an empty account database at $db"
fi
exec "$build/src/dockel"
