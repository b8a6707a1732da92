#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the service's tests: "start DIR" makes one under DIR,
# listening only on a Unix socket in DIR, and prints its URL; "stop DIR" stops it. Run as
# root, the cluster belongs to the unprivileged user "postgres" (PostgreSQL refuses root).
set -euo pipefail
cmd="${1:-}"
dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "použití: pg_cluster.sh start|stop SLOŽKA" >&2; exit 2; }
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
[ -x "$bin/initdb" ] || { echo "pg_cluster: PostgreSQL není nainstalovaný" >&2; exit 1; }
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$cmd" in
  start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U kel --auth=trust -E UTF8 --no-locale >"$dir/initdb.log"
    # No TCP at all: only the socket in the folder, so nothing else on the machine can reach it.
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c max_connections=300" \
      start >/dev/null
    echo "postgresql://kel@/postgres?host=$dir"
    ;;
  stop)
    [ -d "$dir/data" ] && as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    ;;
  *) echo "pg_cluster: neznámý příkaz $cmd" >&2; exit 2 ;;
esac
