#!/usr/bin/env bash
# Builds everything and runs every test. The service's tests also run on a throw-away
# PostgreSQL cluster (scripts/pg_cluster.sh) when PostgreSQL is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release
cmake --build --preset release
if [ -z "${KEL_TEST_PG_URL:-}" ] && ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  pgdir="$(mktemp -d /tmp/kel_pg.XXXXXX)"
  trap 'bash scripts/pg_cluster.sh stop "$pgdir"; rm -rf "$pgdir"' EXIT
  KEL_TEST_PG_URL="$(bash scripts/pg_cluster.sh start "$pgdir")"
  export KEL_TEST_PG_URL
fi
ctest --preset release
