#!/usr/bin/env bash
# PostgreSQL move benchmark: tarlic against Debian's pgloader, side by side in one run, on the
# same N rows (integer key, varchar(40), numeric(18,4), timestamp, nullable varchar(200)) and
# the same throwaway server (scripts/pg-server.sh). Measures
#   - pgloader loading the SQLite file into an existing table (it creates, drops, truncates
#     and indexes nothing, so both load into the same table definition);
#   - a bare COPY of the same rows from a CSV file through psql: what the server itself
#     reaches, the ceiling of any loader;
#   - tarlic SQLite->PostgreSQL batAppend;
#   - batAppendUpdate into a table that already holds the even keys, with the default keyed
#     batch and with batches of 4096 rows (TARLIC_BATCH_ROWS);
#   - batAppend into a table whose CHECK constraint refuses 1% of the rows;
#   - peak memory of both at N/10 and N rows;
#   - Firebird->PostgreSQL and PostgreSQL->Firebird batAppend (Firebird as embedded files);
# and prints rows/s, the ratios to pgloader and whether the targets hold.
#
#   bench/pg_bench.sh [--port PORT] [rows] [build folder]
#                     (defaults: the first free port from 55434, 1000000, build-release)
#
# Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_TESTS=OFF
#   cmake --build build-release --target tarlic
# pgloader is installed with apt-get when missing (it serves this benchmark only).
set -euo pipefail

pg_port=55434
while [ $# -gt 0 ]; do
  case "$1" in
    --port) pg_port="${2:?--port needs a number}"; shift 2 ;;
    *) break ;;
  esac
done
rows="${1:-1000000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${2:-}"
require_sqlite3
require_pgloader

commit=10000
small=$((rows / 10))
refused=$((rows / 100))

enter_work_dir tarlic-pg-bench
start_pg_server "$pg_port"

psql_do postgres "create database bench encoding 'UTF8' template template0" > /dev/null
pg_tarlic_url="zdbc:postgresql://$PG_SERVER_HOST:$PG_SERVER_PORT/bench?UID=$PG_SERVER_USER;PWD=$PG_SERVER_PASSWORD"

pg_ddl="create table bench (id integer not null primary key, name varchar(40),
  amount numeric(18,4), stamp timestamp, note varchar(200))"
# A fresh destination table; "half" fills the even keys under another name, "check" adds a
# constraint that refuses every row whose key ends in 50 (1% of them).
make_pg() {  # [half|check]
  psql_do bench "drop table if exists bench" > /dev/null
  case "${1:-}" in
    check) psql_do bench "${pg_ddl%)}, constraint one_in_a_hundred check (id % 100 <> 50))" ;;
    *) psql_do bench "$pg_ddl" ;;
  esac
  if [ "${1:-}" = half ]; then
    psql_do bench "insert into bench (id, name) select i, 'old' from generate_series(0, $rows - 1, 2) i"
  fi
  psql_do bench "vacuum analyze bench" > /dev/null
}
pg_count() {  # condition
  psql_do bench "select count(*) from bench ${1:-}"
}

echo "preparing sources of $rows and $small rows"
make_sqlite src.db "$rows"
make_sqlite small.db "$small"
make_fb_source "$work/src.fdb"

reference_key=pgloader

# Processor time of the cluster's processes so far, in clock ticks: the postmaster's
# children that are running and those already ended (a backend ends with its client).
server_ticks() {
  local pm p t=0
  pm="$(head -1 "$pg_server_root/data/postmaster.pid")"
  for p in "$pm" $(pgrep -P "$pm"); do
    t=$((t + $(awk '{print $14 + $15 + $16 + $17}' "/proc/$p/stat" 2> /dev/null || echo 0)))
  done
  echo "$t"
}
# Runs one load (its second word is its key) and notes the processor seconds that the server
# and the loader spent on it (the count of the rows landed included): the wall time alone
# hides which side bounds a load when both share the machine's cores.
declare -A cpu
measured() {  # pgloader_load|tarlic_move key ...
  local before after
  before="$(server_ticks)"
  "$@"
  sleep 0.2  # the backend ends just after its client
  after="$(server_ticks)"
  cpu[$2]="$(awk -v s=$((after - before)) -v hz="$(getconf CLK_TCK)" '
    /User time/ { c += $NF } /System time/ { c += $NF }
    END { printf "server %6.2f   loader %6.2f", s / hz, c }' time.txt)"
}

# pgloader loads a SQLite file into the existing table: no drop, no create, no truncate, no
# index build, no sequence reset; its defaults otherwise.
pgloader_load() {  # key label file rows
  make_pg
  cat > load.pgl <<LOAD
load database
  from sqlite://$work/$3
  into postgresql://$PG_SERVER_USER:$PG_SERVER_PASSWORD@$PG_SERVER_HOST:$PG_SERVER_PORT/bench
  with include no drop, create no tables, create no indexes, reset no sequences, no truncate;
LOAD
  chmod 600 load.pgl
  /usr/bin/time -v -o time.txt pgloader --no-ssl-cert-verification load.pgl > pgloader.log 2>&1 || {
    cat pgloader.log >&2
    echo "pgloader failed: $2" >&2
    exit 1
  }
  local landed
  landed="$(pg_count)"
  [ "$landed" -eq "$4" ] || { cat pgloader.log >&2; echo "pgloader landed $landed rows of $4" >&2; exit 1; }
  report "$1" "$2" "$4" "$landed" ""
}

# The server's own ceiling for these rows: psql's \copy of them from a CSV file written
# beforehand (sqlite3 writes a NULL as an empty unquoted field, which CSV COPY reads as NULL).
copy_load() {  # key label rows
  make_pg
  /usr/bin/time -v -o time.txt psql -X -q -v ON_ERROR_STOP=1 -h "$PG_SERVER_HOST" \
    -p "$PG_SERVER_PORT" -U "$PG_SERVER_USER" -d bench \
    -c "\\copy bench from '$work/rows.csv' (format csv)" > copy.log 2>&1 || {
    cat copy.log >&2
    echo "the bare COPY failed" >&2
    exit 1
  }
  local landed
  landed="$(pg_count)"
  [ "$landed" -eq "$3" ] || { echo "the bare COPY landed $landed rows of $3" >&2; exit 1; }
  report "$1" "$2" "$3" "$landed" ""
}

sqlite_url="zdbc:sqlite-3:///$work/src.db"
small_url="zdbc:sqlite-3:///$work/small.db"
echo
printf "%-50s %8s %7s %9s %6s %8s %9s  %s\n" "load" "rows" "wall s" "rows/s" "/pgl" "peak MB" "landed" "counts"
measured pgloader_load pgloader "pgloader SQLite->PostgreSQL" src.db "$rows"
measured pgloader_load pgloader_small "pgloader SQLite->PostgreSQL 1/10" small.db "$small"
sqlite3 -csv src.db "select * from BENCH" > rows.csv
measured copy_load copy "bare COPY of the rows from a CSV file (psql)" "$rows"
make_pg
measured tarlic_move append "SQLite->PostgreSQL batAppend" "" "$sqlite_url" "$pg_tarlic_url" bench batAppend \
  "$rows" "$rows" pg_count
make_pg
measured tarlic_move append_small "SQLite->PostgreSQL batAppend 1/10" "" "$small_url" "$pg_tarlic_url" bench \
  batAppend "$small" "$small" pg_count
make_pg half
measured tarlic_move update "SQLite->PostgreSQL batAppendUpdate, half present" "" "$sqlite_url" \
  "$pg_tarlic_url" bench batAppendUpdate "$rows" "$rows" pg_count
# The same move with four times the rows per keyed batch: about a third of the round trips
# per row, for comparison with the default (no target of its own).
make_pg half
measured tarlic_move update_4096 \
  "SQLite->PostgreSQL batAppendUpdate 4096/batch" 4096 "$sqlite_url" "$pg_tarlic_url" bench \
  batAppendUpdate "$rows" "$rows" pg_count
make_pg check
measured tarlic_move refused "SQLite->PostgreSQL batAppend, 1% refused" "" "$sqlite_url" "$pg_tarlic_url" \
  bench batAppend "$rows" $((rows - refused)) pg_count
make_pg
measured tarlic_move from_fb "Firebird->PostgreSQL batAppend" "" "$(fb_url "$work/src.fdb")" "$pg_tarlic_url" \
  bench batAppend "$rows" "$rows" pg_count
# The table now holds the N rows: it is the source of the last move.
make_fb "$work/dst.fdb"
measured tarlic_move to_fb "PostgreSQL->Firebird batAppend" "" "$pg_tarlic_url" "$(fb_url "$work/dst.fdb")" \
  bench batAppend "$rows" "$rows" fb_landed


echo
echo "targets (CommitCount $commit; pgloader with its defaults):"
goal "batAppend rate / pgloader rate" "$(ratio "${rate[append]}" "${rate[pgloader]}")" 2.5
goal "batAppendUpdate (half present) rate / pgloader rate" \
  "$(ratio "${rate[update]}" "${rate[pgloader]}")" 1.2
goal "batAppend with 1% refused rate / pgloader rate" \
  "$(ratio "${rate[refused]}" "${rate[pgloader]}")" 1.5
goal "tarlic peak memory / pgloader peak memory ($rows rows)" \
  "$(ratio "${mem[append]}" "${mem[pgloader]}")" 0.2 at-most
goal "tarlic peak memory, $rows rows / $small rows (flat)" \
  "$(ratio "${mem[append]}" "${mem[append_small]}")" 1.25 at-most
echo "pgloader peak memory, $rows rows / $small rows: $(ratio "${mem[pgloader]}" "${mem[pgloader_small]}")"
echo "bare COPY (the server's ceiling for these rows) / pgloader rate:" \
  "$(ratio "${rate[copy]}" "${rate[pgloader]}")"
echo "batAppendUpdate (half present), 4096 rows per batch / pgloader rate:" \
  "$(ratio "${rate[update_4096]}" "${rate[pgloader]}")"
echo
echo "processor seconds per load (server: the cluster's processes; loader: pgloader or tarlic):"
for key in pgloader copy append update update_4096 refused from_fb to_fb; do
  printf "  %-12s %s\n" "$key" "${cpu[$key]:-}"
done
echo
echo "/pgl: rows/s divided by pgloader's rows/s on the same $rows rows; wall time includes start-up."
echo "counts: A appended, U updated, P problems, from the move report; landed: rows in the table after."
