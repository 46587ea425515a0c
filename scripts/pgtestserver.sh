#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests that need one.
#   pgtestserver.sh start STATEFILE   initdb into a new temporary folder, start
#                                     the server on a Unix socket there and on
#                                     127.0.0.1 at a free port; STATEFILE gets
#                                     "FOLDER PORT"
#   pgtestserver.sh stop STATEFILE    stop that server and remove its folder
# As root the server runs as the unprivileged user nobody. Nothing else on
# the machine is touched: no service, no default port, no shared folder.
set -euo pipefail

cmd="${1:-}"
state="${2:-}"
[ -n "$cmd" ] && [ -n "$state" ] || { echo "usage: $0 start|stop STATEFILE" >&2; exit 2; }

bindir="$(pg_config --bindir 2>/dev/null || true)"
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
fi
[ -x "$bindir/initdb" ] || { echo "pgtestserver: initdb not found (install postgresql)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

stop_server() {
  local dir="$1"
  [ -d "$dir/data" ] && as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}

case "$cmd" in
  start)
    # A server left by an interrupted run goes first.
    if [ -f "$state" ]; then
      read -r olddir _ < "$state" || true
      [ -n "${olddir:-}" ] && stop_server "$olddir"
      rm -f "$state"
    fi
    dir="$(mktemp -d /tmp/kspg.XXXXXX)"
    # Recorded first, so that stop finds the folder whatever happens next.
    echo "$dir 0" > "$state" || { rm -rf "$dir"; exit 1; }
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U kitchen --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; stop_server "$dir"; rm -f "$state"; exit 1; }
    for attempt in 1 2 3 4 5 6 7 8; do
      port=$(( 20000 + RANDOM % 30000 ))
      if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
           -o "-k $dir -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off -c synchronous_commit=off -c max_connections=60" \
           start >/dev/null 2>&1; then
        echo "$dir $port" > "$state"
        echo "pgtestserver: running in $dir, port $port"
        exit 0
      fi
    done
    cat "$dir/server.log" >&2 || true
    stop_server "$dir"
    rm -f "$state"
    exit 1
    ;;
  stop)
    if [ -f "$state" ]; then
      read -r dir _ < "$state" || true
      [ -n "${dir:-}" ] && stop_server "$dir"
      rm -f "$state"
    fi
    ;;
  *)
    echo "usage: $0 start|stop STATEFILE" >&2; exit 2 ;;
esac
