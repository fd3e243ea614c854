#!/usr/bin/env bash
# PostgreSQL -> PostgreSQL against the bare tools, side by side in one run on the same N rows
# (integer key, varchar(40), numeric(18,4), timestamp, nullable varchar(200)) and the same
# throwaway server (scripts/pg-server.sh):
#   - psql's binary \copy of the select to stdout piped into psql's binary \copy into the
#     table: what the two ends reach with nothing between them;
#   - tarlic's batAppend of the same select into the same table, at N and N/10 rows (peak
#     memory must stay flat);
#   - optionally another tarlic build's batAppend (a baseline, for before and after).
# Each load runs twice and its better run counts. Prints rows/s, the ratios to the pipe and
# whether the targets hold.
#
#   bench/pg_to_pg_bench.sh [--port PORT] [--baseline TARLIC] [rows] [build folder]
#                           (defaults: the first free port from 55440, 1000000, build-release)
#
# Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_TESTS=OFF
#   cmake --build build-release --target tarlic
set -euo pipefail

pg_port=55440
baseline=""
while [ $# -gt 0 ]; do
  case "$1" in
    --port) pg_port="${2:?--port needs a number}"; shift 2 ;;
    --baseline) baseline="$(realpath "${2:?--baseline needs an executable}")"; shift 2 ;;
    *) break ;;
  esac
done
rows="${1:-1000000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${2:-}"
[ -z "$baseline" ] || require_built "$baseline"

commit=10000
small=$((rows / 10))

enter_work_dir tarlic-pgpg-bench
start_pg_server "$pg_port"

url_of() {  # database
  echo "zdbc:postgresql://$PG_SERVER_HOST:$PG_SERVER_PORT/$1?UID=$PG_SERVER_USER;PWD=$PG_SERVER_PASSWORD"
}
table_ddl="create table bench (id integer not null primary key, name varchar(40),
  amount numeric(18,4), stamp timestamp, note varchar(200))"

# The sources are databases of their own on the same server, each with its BENCH table.
echo "preparing sources of $rows and $small rows"
for db in dest:0 big:"$rows" small:"$small"; do
  psql_do postgres "create database ${db%%:*} encoding 'UTF8' template template0" > /dev/null
  [ "${db#*:}" -gt 0 ] || continue
  psql_do "${db%%:*}" "$table_ddl"
  psql_do "${db%%:*}" "insert into bench select i, 'name-' || i, i * 1.2345,
    timestamp '2024-01-01' + i * interval '1 second',
    case when i % 3 = 0 then null else 'a note of moderate length for row number ' || i end
    from generate_series(0, ${db#*:} - 1) i"
  psql_do "${db%%:*}" "vacuum analyze bench" > /dev/null
done
make_dest() {
  psql_do dest "drop table if exists bench" > /dev/null
  psql_do dest "$table_ddl"
  psql_do dest "vacuum analyze bench" > /dev/null
}
dest_count() { psql_do dest "select count(*) from bench"; }

pipe_load() {  # key label source-database rows
  make_dest
  local opts="-X -q -v ON_ERROR_STOP=1 -h $PG_SERVER_HOST -p $PG_SERVER_PORT -U $PG_SERVER_USER"
  /usr/bin/time -v -o time.txt bash -c "set -o pipefail
    psql $opts -d $3 -c '\\copy (select * from bench) to stdout (format binary)' |
    psql $opts -d dest -c '\\copy bench from stdin (format binary)'" > pipe.log 2>&1 || {
    cat pipe.log >&2
    echo "the bare pipe failed" >&2
    exit 1
  }
  local landed
  landed="$(dest_count)"
  [ "$landed" -eq "$4" ] || { echo "the pipe landed $landed rows of $4" >&2; exit 1; }
  report "$1" "$2" "$4" "$landed" ""
}

# The better of two runs of one load, kept under its key.
best_of_two() {  # key function args...
  local key="$1" r m
  shift
  "$@"
  r="${rate[$key]}" m="${mem[$key]}"
  "$@"
  if [ "${rate[$key]}" -lt "$r" ]; then rate[$key]="$r"; mem[$key]="$m"; fi
}
tarlic_load() {  # key label tarlic source-database rows
  local saved="$tarlic"
  tarlic="$3"
  make_dest
  tarlic_move "$1" "$2" "" "$(url_of "$4")" "$(url_of dest)" bench batAppend "$5" "$5" dest_count
  tarlic="$saved"
}

reference_key=pipe
echo
printf "%-50s %8s %7s %9s %6s %8s %9s  %s\n" "load" "rows" "wall s" "rows/s" "/pipe" "peak MB" "landed" "counts"
best_of_two pipe pipe_load pipe "psql binary \\copy | psql binary \\copy" big "$rows"
best_of_two append tarlic_load append "tarlic PostgreSQL->PostgreSQL batAppend" "$tarlic" big "$rows"
best_of_two append_small tarlic_load append_small "tarlic PostgreSQL->PostgreSQL 1/10" "$tarlic" \
  small "$small"
if [ -n "$baseline" ]; then
  best_of_two baseline tarlic_load baseline "baseline tarlic PostgreSQL->PostgreSQL" "$baseline" \
    big "$rows"
fi

echo
echo "targets (CommitCount $commit; better of two runs each):"
goal "tarlic rate / bare binary \\copy pipe rate" "$(ratio "${rate[append]}" "${rate[pipe]}")" 0.95
goal "tarlic peak memory, $rows rows / $small rows (flat)" \
  "$(ratio "${mem[append]}" "${mem[append_small]}")" 1.25 at-most
if [ -n "$baseline" ]; then
  echo "baseline rate / bare pipe rate: $(ratio "${rate[baseline]}" "${rate[pipe]}")"
  echo "tarlic rate / baseline rate: $(ratio "${rate[append]}" "${rate[baseline]}")"
fi
