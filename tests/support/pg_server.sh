#!/usr/bin/env bash
# A PostgreSQL server of the test run's own, in a folder of the build:
#   pg_server.sh start DIR   initdb in DIR/data, listens only on the Unix socket
#                            DIR/sock (no TCP), writes DIR/conninfo; settings
#                            in DOCKEL_PG_OPTIONS ("-c name=value ...") are added
#   pg_server.sh stop DIR    stops it and removes DIR
# PostgreSQL refuses to run as root: then the server runs as the postgres user,
# which owns DIR. Local connections are trusted, except the role dockel_pw, which
# must give its password (a random one, in the password file DIR/pgpass), so
# that tests can see authentication refused and a password file accepted.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder}
bin=${DOCKEL_PG_BIN:-/usr/lib/postgresql/15/bin}
port=5432

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# The server's own paths: the folder itself, or the one it links to.
srv() { readlink -f "$dir"; }

stop() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$(srv)/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
}

remove() {
  if [ -L "$dir" ]; then
    rm -rf "$(readlink "$dir")"
  fi
  rm -rf "$dir"
}

case "$action" in
start)
  stop # a server left by an interrupted run
  remove
  mkdir -p "$(dirname "$dir")"
  if [ "$(id -u)" -eq 0 ] && ! runuser -u postgres -- test -x "$(dirname "$dir")"; then
    # The postgres user cannot reach the build folder (a clone in /root, say):
    # the server's files go to a folder of its own, the build folder links it.
    real=$(mktemp -d /tmp/dockel-pg-XXXXXX)
    ln -s "$real" "$dir"
  else
    mkdir -p "$dir"
  fi
  mkdir -p "$dir/sock"
  [ "$(id -u)" -eq 0 ] && chown -R postgres: "$dir/"
  as_owner "$bin/initdb" -D "$(srv)/data" -U postgres -A trust -E UTF8 --no-locale \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  cat >"$dir/data/pg_hba.conf" <<'EOF'
local all dockel_pw scram-sha-256
local all all trust
EOF
  # Fast and private: no fsync for throw-away data, nothing on TCP.
  if ! as_owner "$bin/pg_ctl" -D "$(srv)/data" -l "$(srv)/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$(srv)/sock' -p $port \
          -c fsync=off -c synchronous_commit=off -c full_page_writes=off \
          -c max_connections=200 ${DOCKEL_PG_OPTIONS:-}" start >/dev/null; then
    cat "$dir/server.log" >&2
    exit 1
  fi
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  as_owner "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$(srv)/sock" -p $port -U postgres -d postgres \
    -c "CREATE ROLE dockel_pw LOGIN CREATEDB PASSWORD '$password'"
  umask 077
  printf '%s:%s:*:dockel_pw:%s\n' "$dir/sock" $port "$password" >"$dir/pgpass"
  printf 'host=%s port=%s user=postgres\n' "$dir/sock" $port >"$dir/conninfo"
  ;;
stop)
  stop
  remove
  ;;
*)
  echo "pg_server.sh: start or stop, not $action" >&2
  exit 2
  ;;
esac
