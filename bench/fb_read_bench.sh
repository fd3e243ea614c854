#!/usr/bin/env bash
# The reading side of a move out of Firebird, side by side in one run on the same N rows
# (integer key, varchar(40), numeric(18,4), timestamp, nullable varchar(200)) of one embedded
# Firebird file:
#   - the bare libfbclient fetch loop of the rows (bench/fb_raw_fetch.cpp): the ceiling of
#     any reader;
#   - tarlic Firebird->PostgreSQL batAppend into a throwaway server (scripts/pg-server.sh);
# and prints rows/s, the ratio of the move to the bare loop and whether the target holds.
# Each is run `repeat` times, alternately, and its best run counts.
#
#   bench/fb_read_bench.sh [--port PORT] [rows] [repeat] [build folder]
#                          (defaults: the first free port from 55444, 1000000, 3, build-release)
#
# Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_TESTS=OFF \
#     -DTARLIC_BENCH=ON
#   cmake --build build-release --target tarlic fb_raw_fetch
set -euo pipefail

pg_port=55444
while [ $# -gt 0 ]; do
  case "$1" in
    --port) pg_port="${2:?--port needs a number}"; shift 2 ;;
    *) break ;;
  esac
done
rows="${1:-1000000}"
repeat="${2:-3}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${3:-}"
raw="$build/bench/fb_raw_fetch"
require_built "$raw"

commit=10000

enter_work_dir tarlic-fb-read-bench
start_pg_server "$pg_port"

make_pg_bench_database

echo "preparing a Firebird source of $rows rows"
make_fb_source "$work/src.fdb"

# The bare loop's rows and wall time, checked against the source's row count.
raw_fetch() {  # key label
  /usr/bin/time -v -o time.txt "$raw" "$work/src.fdb" BENCH > raw.txt
  local fetched
  fetched="$(awk '{print $3}' raw.txt)"
  [ "$fetched" -eq "$rows" ] || { cat raw.txt >&2; echo "the bare loop fetched $fetched rows of $rows" >&2; exit 1; }
  report "$1" "$2" "$rows" "$fetched" ""
}

reference_key=raw
best_raw=0
best_move=0
echo
printf "%-50s %8s %7s %9s %6s %8s %9s  %s\n" "run" "rows" "wall s" "rows/s" "/raw" "peak MB" "landed" "counts"
for ((run = 1; run <= repeat; run++)); do
  raw_fetch raw "bare libfbclient fetch loop ($run)"
  [ "${rate[raw]}" -gt "$best_raw" ] && best_raw="${rate[raw]}"
  make_pg
  tarlic_move move "Firebird->PostgreSQL batAppend ($run)" "" "zdbc:firebird-3.0:///$work/src.fdb" \
    "$pg_url" bench batAppend "$rows" "$rows" pg_count
  [ "${rate[move]}" -gt "$best_move" ] && best_move="${rate[move]}"
done

echo
echo "best of $repeat: bare fetch loop $best_raw rows/s, move $best_move rows/s"
goal "Firebird->PostgreSQL move rate / bare fetch loop rate" "$(ratio "$best_move" "$best_raw")" 0.9
echo
echo "/raw: rows/s divided by the bare loop's rows/s of the same run; wall time includes start-up."
echo "counts: A appended, U updated, P problems, from the move report; landed: rows in the table after."
