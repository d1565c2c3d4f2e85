#!/usr/bin/env bash
# Installs what is missing, builds dockel, creates an empty account database at
# the configured path when there is none (SQLite; a PostgreSQL database is made
# once by its administrator, see the README), and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DOCKEL_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
db=$(sed -n 's/^DOCKEL_DB_PATH:[A-Z]*=//p' "$build/CMakeCache.txt")
provider=$(sed -n 's/^DOCKEL_DB_PROVIDER:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$provider" = QSQLITE ] && [ ! -e "$db" ]; then
  mkdir -p "$(dirname "$db")"
  "$build/tools/dockel-db/dockel-db" init
  echo "created an empty account database at $db"
fi
exec "$build/src/dockel"
