#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (unit, integration, golden); then runs
# them all once more under AddressSanitizer and UBSan and fuzzes the script reader
# (scripts/test-sanitized.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

# A run of the whole suite checks the expected files; it never rewrites them.
unset TARLIC_GOLDEN_UPDATE
# The servers below are started here, so a server test that finds none fails, not skips.
export TARLIC_REQUIRE_SERVERS=1

# The tests of Firebird over TCP reach a throwaway server started for this run only.
# So do the PostgreSQL tests, with a throwaway cluster (its folder directly under /tmp, which
# the cluster's unprivileged owner can reach).
source scripts/fb-server.sh
source scripts/pg-server.sh
source scripts/mariadb-server.sh
source scripts/odbc-setup.sh
server_dir="$(mktemp -d "${TMPDIR:-/tmp}/tarlic-fb-server-XXXXXX")"
pg_dir="$(mktemp -d /tmp/tarlic-pg-server-XXXXXX)"
my_dir="$(mktemp -d /tmp/tarlic-my-server-XXXXXX)"
odbc_dir="$(mktemp -d /tmp/tarlic-odbc-XXXXXX)"
trap 'fb_server_stop; pg_server_stop; my_server_stop; odbc_cleanup; rm -rf "$server_dir" "$pg_dir" "$my_dir" "$odbc_dir"' EXIT
fb_server_start "$server_dir/root"
export TARLIC_FB_SERVER="127.0.0.1:$FB_SERVER_PORT"
export TARLIC_FB_USER="$FB_SERVER_USER" TARLIC_FB_PASSWORD="$FB_SERVER_PASSWORD"
pg_server_start "$pg_dir"
export TARLIC_PG_HOST="$PG_SERVER_HOST" TARLIC_PG_PORT="$PG_SERVER_PORT"
export TARLIC_PG_USER="$PG_SERVER_USER" TARLIC_PG_PASSWORD="$PG_SERVER_PASSWORD"
export TARLIC_PG_SOCKET_DIR="$PG_SERVER_SOCKET_DIR"
my_server_start "$my_dir"
export TARLIC_MY_HOST="$MY_SERVER_HOST" TARLIC_MY_PORT="$MY_SERVER_PORT"
export TARLIC_MY_USER="$MY_SERVER_USER" TARLIC_MY_PASSWORD="$MY_SERVER_PASSWORD"
export TARLIC_MY_SOCKET="$MY_SERVER_SOCKET"
# The ODBC drivers are registered in an odbcinst.ini of this run's own, never the system's.
odbc_setup "$odbc_dir"

(cd build && ctest --output-on-failure -j2 --timeout 600)

bash scripts/test-sanitized.sh
