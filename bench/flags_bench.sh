#!/usr/bin/env bash
# Move-flags benchmark: the same N rows (integer key, varchar(40), numeric(18,4), timestamp,
# nullable varchar(200)) moved from a SQLite file with batAppend, once with the on/off words
# left out (`BatchMove1 BENCH "" batAppend;`: the move stops at its first refused row) and
# once with `off off` (a refused row becomes a problem and the move goes on), into
# PostgreSQL, MariaDB and a Firebird server reached over TCP, side by side in one run. No row
# is refused, so both write the same rows. Prints rows/s of each move and, per destination,
# the ratio of the default words to `off off`.
# Goal: the default words at least 0.9x the rate of `off off` on each destination: stopping
# at the first refusal must not cost the batches.
#
#   bench/flags_bench.sh [rows] [build folder]    (defaults: 1000000, build-release)
#
# The servers are throwaway ones started for the run (scripts/pg-server.sh,
# scripts/mariadb-server.sh, scripts/fb-server.sh) on the first free ports from
# TARLIC_BENCH_PG_PORT (default 55444), TARLIC_BENCH_MY_PORT (33312) and
# TARLIC_BENCH_FB_PORT (3114). Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_TESTS=OFF
#   cmake --build build-release --target tarlic
set -euo pipefail

rows="${1:-1000000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${2:-}"
require_sqlite3
unset TARLIC_BATCH_ROWS

commit=10000

enter_work_dir tarlic-flags-bench
# The PostgreSQL and MariaDB servers' folders sit beside the work folder: the work folder is
# closed to their owners, unprivileged users when the benchmark runs as root.
source "$root/scripts/pg-server.sh"
source "$root/scripts/mariadb-server.sh"
trap 'pg_server_stop > /dev/null 2>&1 || true; my_server_stop > /dev/null 2>&1 || true
  stop_fb_server; rm -rf "$work"' EXIT
pg_server_start "$work-pg" "${TARLIC_BENCH_PG_PORT:-55444}" > /dev/null
my_server_start "$work-my" "${TARLIC_BENCH_MY_PORT:-33312}" > /dev/null
start_fb_server "${TARLIC_BENCH_FB_PORT:-3114}"
# The client tools take the passwords from the environment: on no command line.
export PGPASSWORD="$PG_SERVER_PASSWORD" PGOPTIONS="-c client_min_messages=warning"
export MYSQL_PWD="$MY_SERVER_PASSWORD"
echo "PostgreSQL on port $PG_SERVER_PORT, MariaDB on $MY_SERVER_PORT, Firebird on $fb_port;" \
  "work folder $work"

make_pg_bench_database

my_do() {  # sql
  mariadb --no-defaults --protocol=TCP -h "$MY_SERVER_HOST" -P "$MY_SERVER_PORT" \
    -u "$MY_SERVER_USER" -N -B tarlic -e "$1"
}
my_url="zdbc:mysql://$MY_SERVER_HOST:$MY_SERVER_PORT/tarlic?UID=$MY_SERVER_USER;PWD=$MY_SERVER_PASSWORD"
make_my() {
  my_do "drop table if exists bench; create table bench (id integer not null primary key,
    name varchar(40), amount decimal(18,4), stamp datetime, note varchar(200))"
}
my_count() {
  my_do "select count(*) from bench"
}

make_fb_dst() {
  make_fb "$work/dst.fdb"
}
fb_dst_url="$(fb_url "$work/dst.fdb")"

echo "preparing a source of $rows rows"
make_sqlite src.db "$rows"
src_url="zdbc:sqlite-3:///$work/src.db"

echo
printf "%-50s %8s %7s %9s %6s %8s %9s  %s\n" \
  "move" "rows" "wall s" "rows/s" "/off" "peak MB" "landed" "counts"
# Per destination: `off off` first, as the reference of the ratio column, then the default
# words into a fresh table.
for dest in PostgreSQL MariaDB Firebird; do
  case "$dest" in
    PostgreSQL) url="$pg_url" table=bench make=make_pg count=pg_count ;;
    MariaDB) url="$my_url" table=bench make=make_my count=my_count ;;
    Firebird) url="$fb_dst_url" table=BENCH make=make_fb_dst count=fb_landed ;;
  esac
  reference_key="$dest-offoff"
  "$make"
  tarlic_move "$dest-offoff" "SQLite->$dest batAppend off off" "" "$src_url" "$url" \
    "$table" batAppend "$rows" "$rows" "$count" "off off"
  "$make"
  tarlic_move "$dest-default" "SQLite->$dest batAppend (default words)" "" "$src_url" "$url" \
    "$table" batAppend "$rows" "$rows" "$count" ""
done

echo
echo "targets (CommitCount $commit):"
for dest in PostgreSQL MariaDB Firebird; do
  goal "$dest: default words / off off" \
    "$(ratio "${rate[$dest-default]}" "${rate[$dest-offoff]}")" 0.9
done
echo
echo "/off: rows/s divided by that of the same destination with off off."
echo "counts: A appended, U updated, P problems, from the move report."
