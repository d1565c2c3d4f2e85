#!/usr/bin/env bash
# Installs what is missing, builds the program and its database tool (nothing
# else: ./scripts/test.sh builds the tests), creates an empty account database
# at the configured path when there is none (SQLite; a PostgreSQL database is
# made once by its administrator, see the README), and starts the program.
# Extra arguments go to the configure step, e.g. -DDOCKEL_DB_PATH=/abs/bdd.db.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/preset.sh"
"$root/scripts/install-deps.sh"
cmake -S "$root" --preset "$preset" -B "$build" "$@"
cmake --build "$build" --parallel "$(nproc)" --target dockel dockel-db
db=$(sed -n 's/^DOCKEL_DB_PATH:[A-Z]*=//p' "$build/CMakeCache.txt")
provider=$(sed -n 's/^DOCKEL_DB_PROVIDER:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$provider" = QSQLITE ] && [ ! -e "$db" ]; then
  mkdir -p "$(dirname "$db")"
  "$build/tools/dockel-db/dockel-db" init # says what it created
fi
exec "$build/src/dockel"
