#!/usr/bin/env bash
# The mover's speed goals, measured side by side in one run on the BENCH rows (integer key,
# varchar(40), numeric(18,4), timestamp, nullable varchar(200)); each goal's ratio is printed
# at the end:
#   - through a Firebird server on loopback, Firebird -> Firebird, CommitCount 10000:
#     batAppend batched against per-row (TARLIC_BATCH_ROWS=1), goal >= 5;
#     batAppendUpdate into a table holding half the keys, batched against per-row, goal >= 2;
#   - embedded Firebird -> Firebird, forced writes on (the default), against the naive raw
#     libfbclient copy (bench/fb_raw_copy.cpp) with the same commit points:
#     CommitCount 10000 goal >= 1.15, CommitCount 100 goal >= 1.0; beside them the raw
#     copy's inserts alone, the rows read beforehand (printed, not a goal);
#   - SQLite -> embedded Firebird, CommitCount 10000, against the build of a previous
#     commit (when its build folder is given), goal >= 1.15;
#   - peak memory of the move through the server of all rows against a tenth of them, <= 1.1
#     (embedded, the engine's page caches grow with the databases: printed, not a goal);
#   - PacketBM through the server (packets of a tenth of the rows) against one BatchMove,
#     goal <= 1.1 (time of the packets over the single move).
# One run of each: the figures are those of a shared machine, not a best of several. Wall
# times swing with the machine's load; the processor seconds beside them (the move's process,
# and through the server the server's as well) show the work each move costs whatever the
# load, and their ratios are printed after the goals.
#
#   bench/speed_bench.sh [rows] [build folder] [previous build folder]
#                        (defaults: 1000000, build-release, none)
#
# The server listens on TARLIC_BENCH_FB_PORT (default 3104) or the next free port. Build
# first, in Release (the previous commit's tarlic likewise, in a folder of its own):
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_BENCH=ON
#   cmake --build build-release --target tarlic fb_raw_copy
set -euo pipefail

rows="${1:-1000000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${2:-}"
previous="${3:-}"
[ -z "$previous" ] || previous="$(build_folder "$previous")"
raw="$build/bench/fb_raw_copy"
require_built "$raw" ${previous:+"$previous/tarlic"}
require_sqlite3
unset TARLIC_BATCH_ROWS

enter_work_dir tarlic-speed-bench
small=$((rows / 10))

# Figures by name, for the goals.
declare -A wall rss cpu

# Processor seconds the Firebird server has used so far; 0 while there is none.
server_cpu() {
  if [ -n "$fb_port" ] && [ -n "${fb_server_pid:-}" ] && [ -r "/proc/$fb_server_pid/stat" ]; then
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$fb_server_pid/stat"
  else
    echo 0
  fi
}

# Prints a result line and keeps its figures under `name`.
report() {  # name label rows wall-seconds peak-kB cpu-seconds
  wall[$1]="$4"
  rss[$1]="$5"
  cpu[$1]="$6"
  awk -v label="$2" -v n="$3" -v w="$4" -v m="$5" -v c="$6" \
    'BEGIN { printf "%-58s %9d %8.2f %10.0f %8.1f %7.2f\n", label, n, w, n / w, m / 1024, c }'
}

# Runs tarlic (`exe`) on a move script with the environment settings given after it, into the
# destination the caller made; checks that `n` rows were written without problems.
run_move() {  # name label n exe script [VAR=value...]
  local name="$1" label="$2" n="$3" exe="$4" script="$5"
  shift 5
  local before
  before="$(server_cpu)"
  if ! env "$@" /usr/bin/time -f "%e %M %U %S" -o time.txt "$exe" "$script" move.log > /dev/null; then
    cat move.log >&2
    echo "the move failed: $label" >&2
    exit 1
  fi
  local written problems
  written="$(awk '/^(AppendCount|UpdateCount)/ {s += $3} END {print s + 0}' move.log)"
  problems="$(awk '/^ProblemCount/ {s += $3} END {print s + 0}' move.log)"
  if [ "$written" != "$n" ] || [ "$problems" != 0 ]; then
    echo "$label: $written rows written, $problems problems, of $n" >&2
    exit 1
  fi
  local w m u s
  read -r w m u s < time.txt
  report "$name" "$label" "$n" "$w" "$m" \
    "$(awk -v u="$u" -v s="$s" -v a="$before" -v b="$(server_cpu)" 'BEGIN { print u + s + b - a }')"
}

# A BatchMove script.
move_script() {  # source-url destination-url commit-count mode [where]
  cat > move.tls <<EOF
Connect1 "$1";
Connect2 "$2";
CommitCount $3;
Select1 "select * from BENCH ${5:-}";
BatchMove1 BENCH "" $4 off off;
EOF
}

# A fresh embedded destination with forced writes on, as a new database has them.
make_fb_sync() {  # file [half]
  make_fb "$@"
  gfix -write sync "$1" -user SYSDBA
}

# The raw copy into a fresh destination; forced writes on. With "inserts-only" the rows are
# read into memory first and only the inserts are timed (the copy prints their seconds).
run_raw() {  # name commit-count [inserts-only]
  make_fb_sync "$work/dst.fdb"
  if ! /usr/bin/time -f "%e %M %U %S" -o time.txt "$raw" "$work/src.fdb" "$work/dst.fdb" "$2" \
    BENCH ${3:-} > raw.txt; then
    echo "the raw copy failed" >&2
    exit 1
  fi
  local copied
  copied="$(awk '/^raw (copy|inserts)/ {print $3}' raw.txt)"
  [ "$copied" = "$rows" ] || { echo "the raw copy copied $copied of $rows rows" >&2; exit 1; }
  local w m u s
  read -r w m u s < time.txt
  if [ -n "${3:-}" ]; then
    report "$1" "raw libfbclient inserts only, commit every $2" "$rows" \
      "$(awk '/^raw inserts/ {print $6}' raw.txt)" "$m" "$(awk '/^raw inserts/ {print $10}' raw.txt)"
    return
  fi
  report "$1" "raw libfbclient copy, commit every $2" "$rows" "$w" "$m" \
    "$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')"
}

echo "preparing sources of $rows rows in $work"
make_sqlite src.db "$rows"
make_fb_source "$work/src.fdb"

echo
printf "%-58s %9s %8s %10s %8s %7s\n" "move" "rows" "wall s" "rows/s" "peak MB" "cpu s"
echo "-- embedded files, forced writes on"
fb_src="zdbc:firebird-3.0:///$work/src.fdb"
fb_dst="zdbc:firebird-3.0:///$work/dst.fdb"
sqlite_src="zdbc:sqlite-3:///$work/src.db"
for commit in 10000 100; do
  run_raw "raw$commit" "$commit"
  make_fb_sync "$work/dst.fdb"
  move_script "$fb_src" "$fb_dst" "$commit" batAppend
  run_move "fb$commit" "Firebird->Firebird batAppend CommitCount $commit" "$rows" "$tarlic" move.tls
done
# Not a goal: what the inserts alone cost, the source read beforehand.
run_raw "rawinserts" 10000 inserts-only
make_fb_sync "$work/dst.fdb"
move_script "$fb_src" "$fb_dst" 10000 batAppend "where ID < $small"
run_move "fbsmall" "Firebird->Firebird batAppend CommitCount 10000, 1/10" "$small" "$tarlic" \
  move.tls
make_fb_sync "$work/dst.fdb"
move_script "$sqlite_src" "$fb_dst" 10000 batAppend
run_move "sqlite" "SQLite->Firebird batAppend CommitCount 10000" "$rows" "$tarlic" move.tls
if [ -n "$previous" ]; then
  make_fb_sync "$work/dst.fdb"
  run_move "sqliteprev" "SQLite->Firebird batAppend CommitCount 10000, previous" "$rows" \
    "$previous/tarlic" move.tls
fi

echo "-- through a Firebird server on 127.0.0.1"
start_fb_server "${TARLIC_BENCH_FB_PORT:-3104}"
make_fb_source "$work/ssrc.fdb"
fb_write_async "$work/ssrc.fdb"
s_src="$(fb_url "$work/ssrc.fdb")"
s_dst="$(fb_url "$work/sdst.fdb")"
for path in batched per-row; do
  setting=()
  [ "$path" = per-row ] && setting=(TARLIC_BATCH_ROWS=1)
  make_fb "$work/sdst.fdb"
  move_script "$s_src" "$s_dst" 10000 batAppend
  run_move "append-$path" "server batAppend CommitCount 10000, $path" "$rows" "$tarlic" move.tls \
    "${setting[@]}"
  make_fb "$work/sdst.fdb" half
  move_script "$s_src" "$s_dst" 10000 batAppendUpdate
  run_move "update-$path" "server batAppendUpdate, half present, $path" "$rows" "$tarlic" \
    move.tls "${setting[@]}"
done
make_fb "$work/sdst.fdb"
move_script "$s_src" "$s_dst" 10000 batAppend "where ID < $small"
run_move "append-small" "server batAppend CommitCount 10000, batched, 1/10" "$small" "$tarlic" \
  move.tls
packet=$small
make_fb "$work/sdst.fdb"
cat > packets.tls <<EOF
Connect1 "$s_src";
Connect2 "$s_dst";
CommitCount 10000;
PrepareSelect1 Q "select * from BENCH where ID > :Key1 and ID <= :Key2";
PacketBM1 Q BENCH ID $packet BENCH "" batAppend off off;
EOF
run_move "packets" "server PacketBM, packets of $packet" "$rows" "$tarlic" packets.tls
# The key query PacketBM runs before any packet (every key, in key order), alone through
# Firebird's own isql: the part of the operator's time that its packets cannot change.
echo "output /dev/null; select ID from BENCH order by ID; output;" > keys.sql
before="$(server_cpu)"
/usr/bin/time -f "%e %M %U %S" -o time.txt isql-fb -q -i keys.sql "127.0.0.1/$fb_port:$work/ssrc.fdb"
read -r w m u s < time.txt
report "keyquery" "server PacketBM's key query alone (isql-fb)" "$rows" "$w" "$m" \
  "$(awk -v u="$u" -v s="$s" -v a="$before" -v b="$(server_cpu)" 'BEGIN { print u + s + b - a }')"

echo
echo "goal                                                        ratio    goal"
goal() {  # label ratio-expression comparison goal
  awk -v label="$1" -v r="$2" -v cmp="$3" -v g="$4" 'BEGIN {
    ok = (cmp == ">=") ? r >= g : r <= g
    printf "%-58s %7.2f  %s %s  %s\n", label, r, cmp, g, ok ? "met" : "NOT MET" }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
goal "server batAppend: batched / per-row rate" \
  "$(ratio "${wall[append-per-row]}" "${wall[append-batched]}")" ">=" 5
goal "server batAppendUpdate half present: batched / per-row" \
  "$(ratio "${wall[update-per-row]}" "${wall[update-batched]}")" ">=" 2
goal "embedded CommitCount 10000: tarlic / raw copy rate" \
  "$(ratio "${wall[raw10000]}" "${wall[fb10000]}")" ">=" 1.15
goal "embedded CommitCount 100: tarlic / raw copy rate" \
  "$(ratio "${wall[raw100]}" "${wall[fb100]}")" ">=" 1.0
if [ -n "$previous" ]; then
  goal "SQLite->Firebird: this build / previous build rate" \
    "$(ratio "${wall[sqliteprev]}" "${wall[sqlite]}")" ">=" 1.15
fi
goal "peak memory through the server: all rows / a tenth" \
  "$(ratio "${rss[append-batched]}" "${rss[append-small]}")" "<=" 1.1
# Embedded, the engine's page caches fill with the databases' size and count as well.
printf "%-58s %7.2f  (embedded engine's caches included; raw copy %.1f MB)\n" \
  "peak memory embedded: all rows / a tenth" "$(ratio "${rss[fb10000]}" "${rss[fbsmall]}")" \
  "$(awk -v m="${rss[raw10000]}" 'BEGIN { print m / 1024 }')"
goal "server PacketBM / one BatchMove time" \
  "$(ratio "${wall[packets]}" "${wall[append-batched]}")" "<=" 1.1
printf "%-58s %7.2f  (the key query alone through isql-fb, over one BatchMove)\n" \
  "server PacketBM's key query / one BatchMove time" \
  "$(ratio "${wall[keyquery]}" "${wall[append-batched]}")"

echo
echo "processor seconds (through the server, the server's included)            ratio"
cpu_ratio() {  # label numerator denominator
  awk -v label="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-58s %7.2f\n", label, a / b }'
}
cpu_ratio "embedded CommitCount 10000: raw copy / tarlic" "${cpu[raw10000]}" "${cpu[fb10000]}"
cpu_ratio "embedded CommitCount 100: raw copy / tarlic" "${cpu[raw100]}" "${cpu[fb100]}"
cpu_ratio "server PacketBM / one BatchMove" "${cpu[packets]}" "${cpu[append-batched]}"
