#!/usr/bin/env bash
# SQLite -> MariaDB appends against the server's own bulk load, in one run on the same N
# rows (bench_common.sh's BENCH table) and the same throwaway server
# (scripts/mariadb-server.sh). Measures
#   - LOAD DATA LOCAL INFILE of the rows as a ready TSV file, written by sqlite3 beforehand
#     (the reference; the file's writing is not timed);
#   - tarlic batAppend with the driver's batches (sent as LOAD DATA from the rows), with
#     CommitCount 10000;
#   - tarlic batAppend with local_infile=0 on the connect string (the batches as inserts);
#   - tarlic batAppend committing once at the end, as the bare LOAD does;
# checks that every load left the same table (CHECKSUM TABLE) and prints rows/s, the ratios
# to the bare LOAD and whether the target holds.
#
#   bench/load_bench.sh [--port PORT] [rows] [build folder]
#                       (defaults: the first free port from 33402, 1000000, build-release)
#
# Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_TESTS=OFF
#   cmake --build build-release --target tarlic
set -euo pipefail

my_port=33402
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
require_sqlite3

commit=10000

enter_work_dir tarlic-load-bench
source "$root/scripts/mariadb-server.sh"
trap 'my_server_stop > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
my_server_start "$work-server" "$my_port" > /dev/null
# The client tools take the password from MYSQL_PWD: on no command line.
export MYSQL_PWD="$MY_SERVER_PASSWORD"
echo "MariaDB server on $MY_SERVER_HOST:$MY_SERVER_PORT; work folder $work"

my_do() {  # sql
  mariadb --no-defaults --local-infile=1 --protocol=TCP -h "$MY_SERVER_HOST" \
    -P "$MY_SERVER_PORT" -u "$MY_SERVER_USER" -N -B tarlic -e "$1"
}
my_url="zdbc:mysql://$MY_SERVER_HOST:$MY_SERVER_PORT/tarlic?UID=$MY_SERVER_USER;PWD=$MY_SERVER_PASSWORD"
make_my() {
  my_do "drop table if exists bench; create table bench (id integer not null primary key,
    name varchar(40), amount decimal(18,4), stamp datetime, note varchar(200)) engine=InnoDB"
}
my_count() {
  my_do "select count(*) from bench"
}
my_checksum() {
  my_do "checksum table bench" | awk '{print $2}'
}

echo "preparing a source of $rows rows and its TSV file"
make_sqlite src.db "$rows"
sqlite3 -batch -noheader -separator $'\t' -nullvalue '\N' src.db \
  "select ID, NAME, printf('%.4f', AMOUNT), STAMP, NOTE from BENCH order by ID" > ready.tsv

reference_key=load
echo
printf "%-50s %8s %7s %9s %6s %8s %9s  %s\n" "load" "rows" "wall s" "rows/s" "/LOAD" "peak MB" "landed" "counts"

make_my
/usr/bin/time -v -o time.txt mariadb --no-defaults --local-infile=1 --protocol=TCP \
  -h "$MY_SERVER_HOST" -P "$MY_SERVER_PORT" -u "$MY_SERVER_USER" tarlic -e \
  "load data local infile '$work/ready.tsv' into table bench character set utf8mb4
   fields terminated by '\t' lines terminated by '\n'"
report load "LOAD DATA LOCAL INFILE of a ready TSV file" "$rows" "$(my_count)" ""
reference="$(my_checksum)"

sqlite_url="zdbc:sqlite-3:///$work/src.db"
same_table() {  # label
  [ "$(my_checksum)" = "$reference" ] || { echo "$1 left another table than the LOAD" >&2; exit 1; }
}
make_my
tarlic_move tarlic "SQLite->MariaDB batAppend, batched" "" "$sqlite_url" "$my_url" bench \
  batAppend "$rows" "$rows" my_count
same_table "the batched move"
make_my
tarlic_move inserts "SQLite->MariaDB batAppend, batched, local_infile=0" "" "$sqlite_url" \
  "$my_url;local_infile=0" bench batAppend "$rows" "$rows" my_count
same_table "the move without LOAD"
# The bare LOAD commits once; so does this move.
commit_usual="$commit"
commit="$rows"
make_my
tarlic_move one_commit "SQLite->MariaDB batAppend, batched, one commit" "" "$sqlite_url" \
  "$my_url" bench batAppend "$rows" "$rows" my_count
same_table "the move of one commit"

echo
echo "targets (the bare LOAD is one statement, one commit):"
goal "tarlic batched rate, CommitCount $commit_usual / bare LOAD rate" \
  "$(ratio "${rate[tarlic]}" "${rate[load]}")" 0.95
goal "tarlic batched rate, one commit / bare LOAD rate" \
  "$(ratio "${rate[one_commit]}" "${rate[load]}")" 0.95
echo
echo "/LOAD: rows/s divided by the bare LOAD's rows/s on the same $rows rows; wall time includes"
echo "start-up. counts: A appended, U updated, P problems, from the move report; landed: rows"
echo "in the table after."
