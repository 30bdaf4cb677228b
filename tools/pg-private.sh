#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster for tests and demos: initdb and pg_ctl in a folder of its
# own, listening on a free loopback port only. Run as root, the server runs as the `postgres`
# system user (PostgreSQL refuses to run as root).
#
#   tools/pg-private.sh start DIR [--watch PID] [--port-file FILE]
#       creates DIR (must not exist or be empty), starts the server and prints its address on
#       the last line: postgresql://plantdb@127.0.0.1:PORT/postgres
#       --watch PID: stop the server and remove DIR when process PID ends (a test program that
#       crashed leaves no server behind).
#       --port-file FILE: also write the port to FILE (removed again by stop).
#   tools/pg-private.sh stop DIR
#       stops the server and removes DIR.
#   tools/pg-private.sh restart DIR
#       restarts the server (fast: every connection is ended), on the same port.
#   tools/pg-private.sh down DIR SECONDS
#       stops the server (fast), keeps it stopped for SECONDS, then starts it again on its port.
#
# The cluster trusts connections from the loopback address (no password: it lives only as long
# as the test or the demo) and runs without fsync, which a throw-away cluster does not need.
set -euo pipefail

die() { echo "pg-private: $*" >&2; exit 1; }

bindir=${PG_BINDIR:-/usr/lib/postgresql/15/bin}
[ -x "$bindir/initdb" ] && [ -x "$bindir/pg_ctl" ] ||
  die "PostgreSQL 15 server programs not found in $bindir (install postgresql-15, or set PG_BINDIR)"

# Runs a server program as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || die "usage: pg-private.sh start|stop|restart|down DIR [--watch PID | SECONDS]"

stop_cluster() {
  local d=$1
  if [ -f "$d/port-file" ]; then rm -f "$(cat "$d/port-file")"; fi
  if [ -f "$d/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$d/data" -m fast -w -t 30 stop >/dev/null 2>&1 ||
      as_owner "$bindir/pg_ctl" -D "$d/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$d"
}

# Starts the cluster of DIR on PORT.
start_server() {
  as_owner "$bindir/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
    -o "-p $2 -c listen_addresses=127.0.0.1 -c unix_socket_directories=$1 -c fsync=off -c max_connections=200" \
    start >/dev/null 2>&1
}

case "$cmd" in
  start)
    watch=
    port_file=
    shift 2
    while [ $# -gt 0 ]; do
      case "$1" in
        --watch) watch=${2:?--watch needs a process id}; shift 2 ;;
        --port-file) port_file=${2:?--port-file needs a file}; shift 2 ;;
        *) die "unknown option $1" ;;
      esac
    done
    if [ -e "$dir" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then die "$dir is not empty"; fi
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [ "$(id -u)" -eq 0 ]; then
      id postgres >/dev/null 2>&1 || die "the postgres system user is missing (install postgresql-15)"
      chown postgres: "$dir"
      # The server must reach its folder: every folder above it needs the search bit for others.
      as_owner test -x "$dir" || die "$dir is not reachable by the postgres user"
    fi
    chmod 700 "$dir"
    if ! as_owner "$bindir/initdb" -D "$dir/data" -U plantdb --auth=trust -E UTF8 --locale=C.UTF-8 \
        --no-sync >"$dir/initdb.log" 2>&1; then
      cat "$dir/initdb.log" >&2
      rm -rf "$dir"
      die "initdb failed"
    fi
    started=
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
      port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
      if start_server "$dir" "$port"; then
        started=1
        break
      fi
      # A port taken meanwhile: try another one.
      grep -q "could not bind\|Address already in use" "$dir/server.log" 2>/dev/null || break
    done
    if [ -z "$started" ]; then
      cat "$dir/server.log" >&2 2>/dev/null || true
      rm -rf "$dir"
      die "the server did not start"
    fi
    echo "$port" > "$dir/port"
    if [ -n "$port_file" ]; then echo "$port" > "$port_file"; echo "$port_file" > "$dir/port-file"; fi
    if [ -n "$watch" ]; then
      # Detached watcher: when the owner process is gone, the cluster goes too.
      setsid bash -c '
        while kill -0 "$1" 2>/dev/null && [ -d "$2" ]; do sleep 2; done
        [ -d "$2" ] && "$0" stop "$2"' "$0" "$watch" "$dir" </dev/null >/dev/null 2>&1 &
    fi
    echo "postgresql://plantdb@127.0.0.1:$port/postgres"
    ;;
  stop)
    [ -d "$dir" ] || exit 0
    stop_cluster "$dir"
    ;;
  restart)
    [ -f "$dir/data/postmaster.pid" ] || die "no server runs in $dir"
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 restart >/dev/null ||
      die "the server did not restart"
    ;;
  down)
    seconds=${3:?usage: pg-private.sh down DIR SECONDS}
    [ -f "$dir/data/postmaster.pid" ] || die "no server runs in $dir"
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null || die "the server did not stop"
    sleep "$seconds"
    start_server "$dir" "$(cat "$dir/port")" || die "the server did not start again"
    ;;
  *) die "unknown command $cmd" ;;
esac
