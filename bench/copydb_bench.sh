#!/usr/bin/env bash
# Whole-database copy benchmark: a SQLite database of three related tables (N, N/10 and N/100
# rows of the usual columns, a foreign key from the large table to each smaller one, a
# secondary index on each) copied into PostgreSQL by tarlic's CopyDatabase1 and by Debian's
# pgloader doing the same job (creating the tables, loading, indexing, foreign keys,
# sequences), side by side in one run on the same throwaway server (scripts/pg-server.sh);
# the same copy into MariaDB (scripts/mariadb-server.sh) and into Firebird (an embedded file)
# reported beside it. Prints rows/s over the whole job and peak memory of each, the ratios to
# pgloader and whether the targets hold.
#
#   bench/copydb_bench.sh [--pg-port PORT] [--my-port PORT] [rows] [build folder]
#                         (defaults: the first free ports from 25444 and 23312 (below the range handed to outgoing connections), 1000000,
#                          build-rel)
#
# Build first, in Release:
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_BENCH=ON -DTARLIC_TESTS=OFF
#   cmake --build build-rel --target tarlic
# pgloader is installed with apt-get when missing (it serves the benchmarks only).
set -euo pipefail

# The first port from $1 that nothing listens on: other benchmarks and test runs may hold
# the usual ones.
free_port() {  # first
  local port="$1"
  while ss -ltnH "sport = :$port" | grep -q .; do port=$((port + 1)); done
  echo "$port"
}
pg_port="$(free_port 25444)"
my_port="$(free_port 23312)"
while [ $# -gt 0 ]; do
  case "$1" in
    --pg-port) pg_port="${2:?--pg-port needs a number}"; shift 2 ;;
    --my-port) my_port="${2:?--my-port needs a number}"; shift 2 ;;
    *) break ;;
  esac
done
rows="${1:-1000000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${2:-$root/build-rel}"
require_sqlite3
require_pgloader

commit=10000
mid=$((rows / 10))
small=$((rows / 100))
total=$((rows + mid + small))

enter_work_dir tarlic-copydb-bench
source "$root/scripts/pg-server.sh"
source "$root/scripts/mariadb-server.sh"
trap 'pg_server_stop > /dev/null 2>&1 || true; my_server_stop > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
# The servers' own folders sit beside the work folder, which is closed to their owners.
pg_server_start "$work-pg" "$pg_port" > /dev/null
my_server_start "$work-my" "$my_port" > /dev/null
export PGPASSWORD="$PG_SERVER_PASSWORD" PGOPTIONS="-c client_min_messages=warning"
export MYSQL_PWD="$MY_SERVER_PASSWORD"
echo "PostgreSQL on $PG_SERVER_HOST:$PG_SERVER_PORT, MariaDB on $MY_SERVER_HOST:$MY_SERVER_PORT;" \
  "work folder $work"

my_do() {  # sql
  mariadb --no-defaults --protocol=TCP -h "$MY_SERVER_HOST" -P "$MY_SERVER_PORT" \
    -u "$MY_SERVER_USER" -N -B -e "$1"
}
# A fresh, empty destination database.
fresh_pg() {
  psql_do postgres "drop database if exists copydb" > /dev/null
  psql_do postgres "create database copydb encoding 'UTF8' template template0" > /dev/null
}
fresh_my() {
  my_do "drop database if exists copydb; create database copydb character set utf8mb4"
}
pg_rows() {
  psql_do copydb "select (select count(*) from big) + (select count(*) from mid) +
    (select count(*) from small)"
}
my_rows() {
  my_do "select (select count(*) from copydb.BIG) + (select count(*) from copydb.MID) +
    (select count(*) from copydb.SMALL)"
}
fb_rows() {
  cat > count.tls <<SCRIPT
Connect1 "$(fb_url "$work/copy.fdb")";
Test1 "select case when (select count(*) from BIG) + (select count(*) from MID) + (select count(*) from SMALL) = $total then 1 else 0 end from RDB\$DATABASE" "" "rows missing";
SCRIPT
  if "$tarlic" count.tls count.log > /dev/null; then echo "$total"; else echo 0; fi
}
# What the destination holds besides the rows: indexes and foreign keys.
pg_shape() {
  psql_do copydb "select (select count(*) from pg_indexes where schemaname = 'public') || ' indexes, ' ||
    (select count(*) from pg_constraint where contype = 'f') || ' foreign keys'"
}

# The source: three tables of the usual columns; BIG refers to MID and SMALL.
echo "preparing a source of $rows, $mid and $small rows"
sqlite3 src.db <<SQL
create table SMALL (ID integer not null primary key, NAME varchar(40), AMOUNT numeric(18,4),
  STAMP timestamp, NOTE varchar(200));
create table MID (ID integer not null primary key, NAME varchar(40), AMOUNT numeric(18,4),
  STAMP timestamp, NOTE varchar(200));
create table BIG (ID integer not null primary key, NAME varchar(40), AMOUNT numeric(18,4),
  STAMP timestamp, NOTE varchar(200),
  MID_ID integer not null references MID (ID), SMALL_ID integer not null references SMALL (ID));
create index IX_SMALL_NAME on SMALL (NAME);
create index IX_MID_STAMP on MID (STAMP);
create index IX_BIG_MID on BIG (MID_ID);
SQL
for table in SMALL MID BIG; do
  case $table in SMALL) n=$small ;; MID) n=$mid ;; BIG) n=$rows ;; esac
  extra=""
  [ $table = BIG ] && extra=", i % $mid, i % $small"
  sqlite3 src.db <<SQL
insert into $table
  with recursive n(i) as (select 0 union all select i + 1 from n where i < $n - 1)
  select i, 'name-' || i, i * 12345 / 10000.0,
         datetime('2024-01-01', '+' || i || ' seconds'),
         case when i % 3 = 0 then null else 'a note of moderate length for row number ' || i end
         $extra
  from n;
SQL
done

check_landed() {  # label landed
  [ "$2" -eq "$total" ] || { echo "$1 landed $2 rows of $total" >&2; exit 1; }
}

# pgloader with its defaults: it creates the tables, loads them, builds the indexes, adds the
# foreign keys and resets the sequences.
pgloader_copy() {  # key label
  fresh_pg
  cat > load.pgl <<LOAD
load database
  from sqlite://$work/src.db
  into postgresql://$PG_SERVER_USER:$PG_SERVER_PASSWORD@$PG_SERVER_HOST:$PG_SERVER_PORT/copydb;
LOAD
  chmod 600 load.pgl
  /usr/bin/time -v -o time.txt pgloader --no-ssl-cert-verification load.pgl > pgloader.log 2>&1 || {
    cat pgloader.log >&2
    echo "pgloader failed" >&2
    exit 1
  }
  local landed
  landed="$(pg_rows)"
  check_landed pgloader "$landed"
  report "$1" "$2" "$total" "$landed" "$(pg_shape)"
}

tarlic_copy() {  # key label dest-url landed-command [shape-command]
  cat > copy.tls <<SCRIPT
Connect1 "zdbc:sqlite-3:///$work/src.db";
Connect2 "$3";
CommitCount $commit;
CopyDatabase1;
SCRIPT
  chmod 600 copy.tls
  /usr/bin/time -v -o time.txt "$tarlic" copy.tls copy.log > /dev/null || {
    cat copy.log >&2
    echo "the copy failed: $2" >&2
    exit 1
  }
  local landed
  landed="$($4)"
  check_landed "$2" "$landed"
  report "$1" "$2" "$total" "$landed" "${5:+$($5)}"
}

reference_key=pgloader
echo
printf "%-50s %8s %7s %9s %6s %8s %9s  %s\n" "copy" "rows" "wall s" "rows/s" "/pgl" "peak MB" "landed" "made"
pgloader_copy pgloader "pgloader SQLite->PostgreSQL"
fresh_pg
tarlic_copy pg "tarlic CopyDatabase1 SQLite->PostgreSQL" \
  "zdbc:postgresql://$PG_SERVER_HOST:$PG_SERVER_PORT/copydb?UID=$PG_SERVER_USER;PWD=$PG_SERVER_PASSWORD" \
  pg_rows pg_shape
fresh_my
tarlic_copy my "tarlic CopyDatabase1 SQLite->MariaDB" \
  "zdbc:mysql://$MY_SERVER_HOST:$MY_SERVER_PORT/copydb?UID=$MY_SERVER_USER;PWD=$MY_SERVER_PASSWORD" \
  my_rows
rm -f "$work/copy.fdb"
tarlic_copy fb "tarlic CopyDatabase1 SQLite->Firebird (embedded)" \
  "$(fb_url "$work/copy.fdb")?create=true" fb_rows

echo
echo "targets (CommitCount $commit; pgloader with its defaults):"
goal "CopyDatabase1 rate / pgloader rate (into PostgreSQL)" "$(ratio "${rate[pg]}" "${rate[pgloader]}")" 2
goal "CopyDatabase1 peak memory / pgloader peak memory" \
  "$(ratio "${mem[pg]}" "${mem[pgloader]}")" 0.2 at-most
echo
echo "/pgl: rows/s divided by pgloader's rows/s on the same $total rows; wall time includes"
echo "start-up, creating the tables, the indexes and foreign keys after the rows, and the sequences."
