#!/usr/bin/env bash
# MariaDB move benchmark: tarlic against a plain Connector/C program (bench/my_raw_insert.cpp:
# one prepared INSERT executed row by row, a commit every 10000 rows) in one run, on the same
# N rows (integer key, varchar(40), decimal(18,4), datetime, nullable varchar(200)) and the
# same throwaway server (scripts/mariadb-server.sh). Measures
#   - the raw program loading the SQLite file into the MariaDB table;
#   - tarlic SQLite->MariaDB batAppend row by row (TARLIC_BATCH_ROWS=1) and batched (the
#     driver's batch size), at N and at N/10 rows for the peak memory;
#   - tarlic MariaDB->Firebird batAppend, row by row and batched (Firebird as an embedded
#     file);
# and prints rows/s, the ratios to the raw program and whether the targets hold.
#
#   bench/mysql_bench.sh [--port PORT] [rows] [build folder]
#                        (defaults: the first free port from 33302, 1000000, build-release)
#
# Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_TESTS=OFF
#   cmake --build build-release --target tarlic my_raw_insert
set -euo pipefail

my_port=33302
while [ $# -gt 0 ]; do
  case "$1" in
    --port) my_port="${2:?--port needs a number}"; shift 2 ;;
    *) break ;;
  esac
done
rows="${1:-1000000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${2:-}"
raw="$build/bench/my_raw_insert"
require_built "$raw"
require_sqlite3

commit=10000
small=$((rows / 10))

enter_work_dir tarlic-my-bench
source "$root/scripts/mariadb-server.sh"
trap 'my_server_stop > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
my_server_start "$work-server" "$my_port" > /dev/null
# The client tools and the raw program take the password from MYSQL_PWD: on no command line.
export MYSQL_PWD="$MY_SERVER_PASSWORD"
echo "MariaDB server on $MY_SERVER_HOST:$MY_SERVER_PORT; work folder $work"

my_do() {  # sql
  mariadb --no-defaults --protocol=TCP -h "$MY_SERVER_HOST" -P "$MY_SERVER_PORT" \
    -u "$MY_SERVER_USER" -N -B tarlic -e "$1"
}
my_url="zdbc:mysql://$MY_SERVER_HOST:$MY_SERVER_PORT/tarlic?UID=$MY_SERVER_USER;PWD=$MY_SERVER_PASSWORD"
my_ddl="create table bench (id integer not null primary key, name varchar(40),
  amount decimal(18,4), stamp datetime, note varchar(200))"
make_my() {
  my_do "drop table if exists bench; $my_ddl"
}
my_count() {
  my_do "select count(*) from bench"
}

echo "preparing sources of $rows and $small rows"
make_sqlite src.db "$rows"
make_sqlite small.db "$small"

reference_key=raw

raw_load() {  # key label file rows
  make_my
  /usr/bin/time -v -o time.txt "$raw" "$work/$3" "$MY_SERVER_HOST" "$MY_SERVER_PORT" \
    "$MY_SERVER_USER" tarlic "$commit" > raw.out
  local landed
  landed="$(my_count)"
  [ "$landed" -eq "$4" ] || { echo "the raw program landed $landed rows of $4" >&2; exit 1; }
  report "$1" "$2" "$4" "$landed" ""
}


sqlite_url="zdbc:sqlite-3:///$work/src.db"
small_url="zdbc:sqlite-3:///$work/small.db"
echo
printf "%-50s %8s %7s %9s %6s %8s %9s  %s\n" "load" "rows" "wall s" "rows/s" "/raw" "peak MB" "landed" "counts"
raw_load raw "raw Connector/C row by row SQLite->MariaDB" src.db "$rows"
raw_load raw_small "raw Connector/C row by row, 1/10" small.db "$small"
make_my
tarlic_move rowwise "SQLite->MariaDB batAppend, row by row" 1 "$sqlite_url" "$my_url" bench \
  batAppend "$rows" "$rows" my_count
make_my
tarlic_move rowwise_small "SQLite->MariaDB batAppend, row by row, 1/10" 1 "$small_url" "$my_url" \
  bench batAppend "$small" "$small" my_count
make_my
tarlic_move batched_small "SQLite->MariaDB batAppend, batched, 1/10" "" "$small_url" "$my_url" \
  bench batAppend "$small" "$small" my_count
make_my
tarlic_move batched "SQLite->MariaDB batAppend, batched" "" "$sqlite_url" "$my_url" bench \
  batAppend "$rows" "$rows" my_count
# The table now holds the N rows: it is the source of the moves into Firebird.
make_fb "$work/dst.fdb"
tarlic_move to_fb_rowwise "MariaDB->Firebird batAppend, row by row" 1 "$my_url" \
  "$(fb_url "$work/dst.fdb")" bench batAppend "$rows" "$rows" fb_landed
make_fb "$work/dst.fdb"
tarlic_move to_fb_batched "MariaDB->Firebird batAppend, batched" "" "$my_url" \
  "$(fb_url "$work/dst.fdb")" bench batAppend "$rows" "$rows" fb_landed


echo
echo "targets (CommitCount $commit; the raw program commits as often):"
goal "row-by-row rate / raw row-by-row rate" "$(ratio "${rate[rowwise]}" "${rate[raw]}")" 0.9
goal "batched rate / raw row-by-row rate" "$(ratio "${rate[batched]}" "${rate[raw]}")" 1.0
goal "peak memory row by row, $rows rows / $small rows (flat)" \
  "$(ratio "${mem[rowwise]}" "${mem[rowwise_small]}")" 1.25 at-most
goal "peak memory batched, $rows rows / $small rows (flat)" \
  "$(ratio "${mem[batched]}" "${mem[batched_small]}")" 1.25 at-most
echo
echo "/raw: rows/s divided by the raw program's rows/s on the same $rows rows; wall time includes"
echo "start-up. counts: A appended, U updated, P problems, from the move report; landed: rows"
echo "in the table after."
