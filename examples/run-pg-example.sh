#!/usr/bin/env bash
# The PostgreSQL example: makes the demo's SQLite database of 5,000 customers in
# examples/work/pg/, starts a throwaway PostgreSQL cluster (scripts/pg-server.sh), runs
# examples/sqlite-to-postgres.tls against it, shows the log and what landed, and stops the
# cluster. Run it after building (bash scripts/build.sh); the PostgreSQL server package is
# installed when missing.
set -uo pipefail
source "$(dirname "$0")/make-source.sh"
make_source "$here/work/pg"

source "$root/scripts/pg-server.sh"
trap 'pg_server_stop' EXIT
pg_server_start "${TMPDIR:-/tmp}/tarlic-pg-example-$$" 55440 || exit 1
export PGPASSWORD="$PG_SERVER_PASSWORD"
psql -X -q -h "$PG_SERVER_HOST" -p "$PG_SERVER_PORT" -U "$PG_SERVER_USER" -d postgres \
  -c "create database shop" || exit 1

# The cluster's URL comes first: the example's own definition of PG then has no effect. The
# file holds the password of the throwaway cluster, so only its owner reads it.
(umask 077 && cat > run.tls <<EOF
Define "PG=zdbc:postgresql://$PG_SERVER_HOST:$PG_SERVER_PORT/shop?UID=$PG_SERVER_USER;PWD=$PG_SERVER_PASSWORD";
In "$here/sqlite-to-postgres.tls";
EOF
)

echo "== $tarlic sqlite-to-postgres.tls pg.log"
"$tarlic" run.tls pg.log
code=$?
echo
echo "== pg.log"
cat pg.log
echo
echo "== in PostgreSQL"
psql -X -h "$PG_SERVER_HOST" -p "$PG_SERVER_PORT" -U "$PG_SERVER_USER" -d shop \
  -c "select count(*) as customers, max(id) as highest_key,
             pg_get_serial_sequence('customers', 'id') as key_sequence,
             nextval(pg_get_serial_sequence('customers', 'id')) as next_key
      from customers"
echo "== exit code $code"
# Exit 2: the five customers in debt are problem rows, as in the demo.
[ "$code" = 2 ]
