#!/usr/bin/env bash
# Mirror and compare benchmark, SQLite -> one server, side by side in one run on the same N
# rows (integer key, varchar(40), numeric(18,4), timestamp, nullable varchar(200)), into a
# destination that differs from the source in 1% of the rows, lacks 0.5% of them and holds
# 0.5% extra. Measures
#   - batAppend of the rows into an empty table (the reference for Compare1);
#   - Compare1 of the rows with the differing table (writes nothing);
#   - batCopy into the differing table (writes the 2% that differ);
#   - batAppendUpdate of the same rows into the same differing table (writes them all);
#   - peak memory of Compare1 and batCopy at N/10 and N rows (the same table, narrowed by a
#     condition), and of Compare1 with the source read in an order other than the key's;
# and prints rows/s, the ratios and whether the targets hold: batCopy at least 5x as fast as
# batAppendUpdate, Compare1 at least as fast as batAppend, memory flat (N within 1.5x of
# N/10).
#
#   bench/compare_bench.sh [--port PORT] pg|mariadb|firebird [rows] [repeat] [build folder]
#                          (defaults: the first free port from 55444 / 33312 / 3067,
#                          1000000, 2, build-release)
#
# The timed runs go `repeat` times each, the table put back in its differing state before
# each, and the best rate of each counts.
#
# PostgreSQL and MariaDB run as throwaway servers of the project's scripts; Firebird as a
# throwaway server too (scripts/fb-server.sh), its databases with forced writes off.
#
# Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_TESTS=OFF
#   cmake --build build-release --target tarlic
set -euo pipefail

port=""
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    *) break ;;
  esac
done
server="${1:?pg, mariadb or firebird}"
rows="${2:-1000000}"
repeat="${3:-2}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${4:-}"
require_sqlite3

commit=10000
small=$((rows / 10))

enter_work_dir "tarlic-compare-bench-$server"
case "$server" in
  pg)
    source "$root/scripts/pg-server.sh"
    trap 'pg_server_stop > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
    pg_server_start "$work-server" "${port:-55444}" > /dev/null
    export PGPASSWORD="$PG_SERVER_PASSWORD" PGOPTIONS="-c client_min_messages=warning"
    sql_do() {
      psql -X -q -A -t -v ON_ERROR_STOP=1 -h "$PG_SERVER_HOST" -p "$PG_SERVER_PORT" \
        -U "$PG_SERVER_USER" -d bench -c "$1"
    }
    psql -X -q -h "$PG_SERVER_HOST" -p "$PG_SERVER_PORT" -U "$PG_SERVER_USER" -d postgres \
      -c "create database bench encoding 'UTF8' template template0"
    dest_url="zdbc:postgresql://$PG_SERVER_HOST:$PG_SERVER_PORT/bench?UID=$PG_SERVER_USER;PWD=$PG_SERVER_PASSWORD"
    echo "PostgreSQL server on $PG_SERVER_HOST:$PG_SERVER_PORT; work folder $work"
    ;;
  mariadb)
    source "$root/scripts/mariadb-server.sh"
    trap 'my_server_stop > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
    my_server_start "$work-server" "${port:-33312}" > /dev/null
    export MYSQL_PWD="$MY_SERVER_PASSWORD"
    sql_do() {
      mariadb --no-defaults --protocol=TCP -h "$MY_SERVER_HOST" -P "$MY_SERVER_PORT" \
        -u "$MY_SERVER_USER" -N -B tarlic -e "$1"
    }
    dest_url="zdbc:mysql://$MY_SERVER_HOST:$MY_SERVER_PORT/tarlic?UID=$MY_SERVER_USER;PWD=$MY_SERVER_PASSWORD"
    echo "MariaDB server on $MY_SERVER_HOST:$MY_SERVER_PORT; work folder $work"
    ;;
  firebird)
    start_fb_server "${port:-3067}"
    make_fb "$work/dst.fdb"
    dest_url="$(fb_url "$work/dst.fdb")"
    # Statements through tarlic (isql would need its terminator changed for a block); the
    # count through isql.
    sql_do() {
      if [[ "$1" == "select count(*) from BENCH" ]]; then
        fb_landed
        return
      fi
      printf 'Connect2 "%s";\nExecute2 "%s";\n' "$dest_url" "$1" > sql.tls
      run_script sql.tls sql.log
    }
    echo "Firebird server on port $fb_port; work folder $work"
    ;;
  *) echo "unknown server $server: pg, mariadb or firebird" >&2; exit 1 ;;
esac

echo "preparing a source of $rows rows"
make_sqlite "$work/src.db" "$rows"
src_url="zdbc:sqlite-3:///$work/src.db"
empty_table() {
  if [ "$server" = firebird ]; then
    make_fb "$work/dst.fdb"
  else
    sql_do "drop table if exists BENCH"
    sql_do "$ddl"
  fi
}

# The differences: 1% of the rows changed, 0.5% gone, 0.5% that the source lacks.
extra=$((rows / 200))
make_differences() {
  sql_do "delete from BENCH where ID >= $rows"
  sql_do "update BENCH set NAME = 'changed' where mod(ID, 100) = 1"
  sql_do "delete from BENCH where mod(ID, 200) = 2"
  if [ "$server" = firebird ]; then
    sql_do "execute block as declare i integer = 0; begin while (i < $extra) do begin
      insert into BENCH (ID, NAME) values ($rows + :i, 'extra'); i = i + 1; end end"
  elif [ "$server" = pg ]; then
    sql_do "insert into BENCH (ID, NAME) select $rows + i, 'extra' from generate_series(0, $extra - 1) i"
  else
    sql_do "insert into BENCH (ID, NAME) select $rows + seq, 'extra' from seq_0_to_$((extra - 1))"
  fi
}
count_rows() { sql_do "select count(*) from BENCH"; }

printf "%-50s %8s %7s %9s %6s %8s %9s  %s\n" "run" "rows" "wall s" "rows/s" "ratio" "peak MB" "landed" "counts"
# One tarlic run of `body` after the connects, timed; checks the exit code wanted.
run_timed() {  # key label rows exit-code body
  printf 'Connect1 "%s";\nConnect2 "%s";\nCommitCount %d;\n%s\n' "$src_url" "$dest_url" "$commit" "$5" > run.tls
  chmod 600 run.tls
  local code=0
  /usr/bin/time -v -o time.txt "$tarlic" run.tls run.log > /dev/null || code=$?
  if [ "$code" -ne "$4" ]; then
    cat run.log >&2
    echo "$2 ended with $code, $4 expected" >&2
    exit 1
  fi
  local counts
  counts="$(awk '/^(AppendCount|UpdateCount|DeleteCount|SourceOnly|DestOnly|DiffCount)/ {printf "%s%s ", substr($1, 1, 4), $3}' run.log)"
  report "$1" "$2" "$3" "$(count_rows)" "$counts"
}

# Runs run_timed `repeat` times, `prepare` before each; the best rate and the highest peak
# memory count.
best_of() {  # key label rows exit-code prepare body
  local best_rate="" best_mem="" r
  for ((r = 1; r <= repeat; r++)); do
    $5 > /dev/null
    run_timed "$1" "$2" "$3" "$4" "$6"
    best_rate="$(awk -v a="${rate[$1]}" -v b="$best_rate" 'BEGIN { print (b == "" || a > b) ? a : b }')"
    best_mem="$(awk -v a="${mem[$1]}" -v b="$best_mem" 'BEGIN { print (b == "" || a > b) ? a : b }')"
  done
  rate[$1]="$best_rate"
  mem[$1]="$best_mem"
}
none() { :; }

select_all='Select1 "select * from BENCH";'
small_select="Select1 \"select * from BENCH where ID < $small\";"
reference_key=append
best_of append "batAppend into an empty table" "$rows" 0 empty_table "$select_all
BatchMove1 BENCH \"\" batAppend off off;"
make_differences
best_of compare "Compare1 with the differing table" "$rows" 2 none "$select_all
Compare1 BENCH;"
run_timed compare_small "Compare1, N/10 rows" "$small" 2 "$small_select
Compare1 BENCH \"\" \"ID < $small\";"
run_timed compare_shuffled "Compare1, source in another order" "$rows" 2 "Select1 \"select * from BENCH order by NOTE desc, NAME\";
Compare1 BENCH;"
reference_key=appendupdate
best_of appendupdate "batAppendUpdate into the differing table" "$rows" 0 make_differences "$select_all
BatchMove1 BENCH \"\" batAppendUpdate off off;"
best_of copy "batCopy into the differing table" "$rows" 0 make_differences "$select_all
BatchMove1 BENCH \"\" batCopy off off;"
make_differences
run_timed copy_small "batCopy, N/10 rows" "$small" 0 "$small_select
BatchMove1 BENCH \"\" batCopy off off \"ID < $small\";"
run_timed equal "Compare1 after the copies: equal" "$small" 0 "$small_select
Compare1 BENCH \"\" \"ID < $small\";"

echo
goal "batCopy over batAppendUpdate (rows/s)" "$(ratio "${rate[copy]}" "${rate[appendupdate]}")" 5
goal "Compare1 over batAppend into an empty table (rows/s)" "$(ratio "${rate[compare]}" "${rate[append]}")" 1
goal "Compare1 peak memory, N over N/10" "$(ratio "${mem[compare]}" "${mem[compare_small]}")" 1.5 at-most
goal "Compare1 peak memory, another order over the key's" "$(ratio "${mem[compare_shuffled]}" "${mem[compare]}")" 1.5 at-most
goal "batCopy peak memory, N over N/10" "$(ratio "${mem[copy]}" "${mem[copy_small]}")" 1.5 at-most
