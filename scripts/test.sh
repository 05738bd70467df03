#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite with ctest.
# Extra arguments go to ctest:  scripts/test.sh -L sqlite
#
# The PostgreSQL tests reach their server through libpq's environment
# (PGHOST, PGPORT, PGUSER, PGDATABASE). When none of these is set, this script
# starts a throw-away PostgreSQL 15 cluster for the run: trust authentication,
# no TCP, one Unix socket in a private folder, removed again on exit.
#
# scripts/test.sh --sanitize [ctest arguments] builds into build-sanitize/
# with AddressSanitizer and UndefinedBehaviorSanitizer (KX_SANITIZE=ON) and
# runs the whole suite there; any report fails its test.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$root/build"
if [[ ${1:-} == --sanitize ]]; then
  shift
  build_dir="$root/build-sanitize"
  export KX_BUILD_DIR="$build_dir" KX_CMAKE_ARGS="-DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo"
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
fi
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh"

pg_bin=/usr/lib/postgresql/15/bin
pg_tmp=""
pg_data=""

# Runs a command as the owner of the throw-away cluster: the server refuses
# to run as root, so root hands it to the postgres system user.
as_cluster_owner() {
  if (( EUID == 0 )); then
    (cd "$pg_tmp" && runuser -u postgres -- "$@")
  else
    (cd "$pg_tmp" && "$@")
  fi
}

stop_cluster() {
  if [[ -n $pg_data && -f $pg_data/postmaster.pid ]]; then
    as_cluster_owner "$pg_bin/pg_ctl" -D "$pg_data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  if [[ -n $pg_tmp ]]; then
    rm -rf -- "$pg_tmp"
  fi
}

# A port that nothing listens on over TCP. The server takes no TCP
# connections, so the port only names its socket file; a free one keeps it
# clear of any other server all the same.
free_port() {
  local port
  for _ in $(seq 50); do
    port=$(( 20000 + RANDOM % 40000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  echo "No free port found for the test PostgreSQL server" >&2
  return 1
}

start_cluster() {
  local base=${TMPDIR:-/tmp}
  # The socket path must stay below the kernel's limit of 107 bytes, and the
  # postgres user must be able to reach the folder; else fall back to /tmp.
  if (( ${#base} > 60 )) || [[ $base == *[[:space:]]* ]]; then
    base=/tmp
  fi
  if (( EUID == 0 )) && ! runuser -u postgres -- test -x "$base" 2>/dev/null; then
    base=/tmp
  fi

  trap stop_cluster EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP

  pg_tmp=$(mktemp -d "$base/kx-pgtest.XXXXXX")
  pg_data="$pg_tmp/data"
  local sockdir="$pg_tmp/sock" port owner
  port=$(free_port)
  mkdir "$sockdir"
  if (( EUID == 0 )); then
    chown -R postgres: "$pg_tmp"
    owner=postgres
  else
    owner=$(id -un)
  fi

  if ! as_cluster_owner "$pg_bin/initdb" -D "$pg_data" -U "$owner" -A trust \
         -E UTF8 --locale=C.UTF-8 >"$pg_tmp/initdb.log" 2>&1; then
    cat "$pg_tmp/initdb.log" >&2
    echo "initdb of the test PostgreSQL cluster failed" >&2
    return 1
  fi
  # Settings in the configuration file rather than on pg_ctl's command line,
  # which goes through a shell. Durability is of no use to a throw-away cluster.
  cat >>"$pg_data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$sockdir'
port = $port
fsync = off
synchronous_commit = off
full_page_writes = off
# Each test program makes its database's whole schema in one transaction,
# a lock for every table and index; several at once outgrow the default
# lock table ("out of shared memory").
max_locks_per_transaction = 1024
CONF
  if ! as_cluster_owner "$pg_bin/pg_ctl" -D "$pg_data" -l "$pg_tmp/server.log" \
         -w -t 60 start >/dev/null; then
    cat "$pg_tmp/server.log" >&2 || true
    echo "The test PostgreSQL server did not start" >&2
    return 1
  fi

  export PGHOST="$sockdir" PGPORT="$port" PGUSER="$owner" PGDATABASE=postgres
  echo "Test PostgreSQL server: PGHOST=$PGHOST PGPORT=$PGPORT PGUSER=$PGUSER PGDATABASE=$PGDATABASE"
}

if [[ -z ${PGHOST:-}${PGPORT:-}${PGUSER:-}${PGDATABASE:-} ]]; then
  start_cluster
fi

ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j"$(nproc)" "$@"
