#!/usr/bin/env bash
# End-to-end move benchmark: tarlic moves N rows (integer key, varchar(40), numeric(18,4),
# timestamp, nullable varchar(200)) SQLite -> Firebird and Firebird -> Firebird with
# batAppend at CommitCount 100 and 10000, and with batAppendUpdate into a table that
# already holds half the keys. Reports tarlic's rows/s, its ratio to the raw libfbclient
# insert rate measured in the same run (firebird_driver_bench's raw path: a prepared insert
# of the same rows, commit every 100), and peak memory for N/10 against N rows.
# Every Firebird database runs with forced writes off, as the raw path's does, so that the
# figures compare client-side cost rather than the disk.
#
#   bench/move_bench.sh [rows] [build folder]    (defaults: 1000000, build-release)
#
# Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_BENCH=ON
#   cmake --build build-release --target tarlic firebird_driver_bench
set -euo pipefail

rows="${1:-1000000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${2:-}"
rawbench="$build/bench/firebird_driver_bench"
require_built "$rawbench"
require_sqlite3

enter_work_dir tarlic-move-bench
small=$((rows / 10))

echo "preparing sources of $rows rows in $work"
make_sqlite src.db "$rows"
make_fb_source "$work/src.fdb"

echo "measuring the raw libfbclient insert rate ($rows rows, commit every 100)"
raw_rate="$("$rawbench" "$rows" "$work" | awk '/^raw libfbclient/ {print $3}')"
[ -n "$raw_rate" ] || { echo "no raw rate from $rawbench" >&2; exit 1; }

# One move into a fresh destination; prints a result line.
measure() {  # label source-url commit-count mode where expected-rows [half]
  local label="$1" src="$2" commit="$3" mode="$4" where="$5" n="$6" half="${7:-}"
  make_fb "$work/dst.fdb" "$half"
  cat > move.tls <<EOF
Connect1 "$src";
Connect2 "zdbc:firebird-3.0:///$work/dst.fdb";
CommitCount $commit;
Select1 "select * from BENCH $where";
BatchMove1 BENCH "" $mode off off;
EOF
  /usr/bin/time -v -o time.txt "$tarlic" move.tls move.log > /dev/null || {
    cat move.log >&2
    echo "the move failed: $label" >&2
    exit 1
  }
  local wall rss counts
  wall="$(awk -F': ' '/Elapsed \(wall clock\)/ {
      n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' time.txt)"
  rss="$(awk -F': ' '/Maximum resident set size/ {print $2}' time.txt)"
  counts="$(awk '/^(AppendCount|UpdateCount|ProblemCount)/ {printf "%s%s ", substr($1, 1, 1), $3}' move.log)"
  awk -v label="$label" -v n="$n" -v wall="$wall" -v raw="$raw_rate" -v rss="$rss" -v c="$counts" \
    'BEGIN { rate = n / wall; printf "%-46s %9d %8.2f %10.0f %7.3f %8.1f  %s\n",
             label, n, wall, rate, rate / raw, rss / 1024, c }'
}

sqlite_url="zdbc:sqlite-3:///$work/src.db"
fb_url="zdbc:firebird-3.0:///$work/src.fdb"
echo
printf "raw libfbclient insert: %.0f rows/s\n\n" "$raw_rate"
printf "%-46s %9s %8s %10s %7s %8s  %s\n" "move" "rows" "wall s" "rows/s" "/raw" "peak MB" "counts"
measure "SQLite->Firebird batAppend CommitCount 100" "$sqlite_url" 100 batAppend "" "$rows"
measure "SQLite->Firebird batAppend CommitCount 10000" "$sqlite_url" 10000 batAppend "" "$rows"
measure "Firebird->Firebird batAppend CommitCount 100" "$fb_url" 100 batAppend "" "$rows"
measure "Firebird->Firebird batAppend CommitCount 10000" "$fb_url" 10000 batAppend "" "$rows"
measure "SQLite->Firebird batAppendUpdate, half present" "$sqlite_url" 10000 batAppendUpdate "" \
  "$rows" half
measure "SQLite->Firebird batAppend 1/10 of the rows" "$sqlite_url" 10000 batAppend \
  "where ID < $small" "$small"
measure "Firebird->Firebird batAppend 1/10 of the rows" "$fb_url" 10000 batAppend \
  "where ID < $small" "$small"
echo
echo "/raw: tarlic rows/s divided by the raw insert rate (1.0 = as fast as raw inserts)."
echo "counts: A appended, U updated, P problems, from the move report."
