#!/usr/bin/env bash
# Packet move benchmark, Firebird -> Firebird: PacketBM of N rows in packets of P (a key
# query, then one prepared query run per key range) against one BatchMove of the same rows.
# Reports both rates and what the packets cost over the single move. Both write at the same
# CommitCount into a fresh destination with forced writes off, so the figures compare the
# moves rather than the disk. Each move runs `repeat` times, alternating, and the best time of
# each counts.
#
#   bench/packet_bench.sh [--server PORT] [--instructions] [rows] [packet size] [repeat]
#                         [build folder]
#                         (defaults: embedded files, 1000000, 100000, 2, build-release)
#
# By default both databases are embedded files, the engine running inside tarlic. With
# --server, a throwaway Firebird server (scripts/fb-server.sh) is started on PORT, or the next
# free port, for the run, and both databases are reached through it over TCP.
# With --instructions, each move instead runs once under callgrind (valgrind) and the counts
# of instructions executed are compared: slow (use 100,000 rows or fewer), but free of the
# noise a shared machine puts into times. Embedded files only: a server's work is elsewhere.
#
# Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build-release --target tarlic
set -euo pipefail

server_port=""
instructions=""
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server_port="${2:?--server needs a port}"; shift 2 ;;
    --instructions) instructions=1; shift ;;
    *) break ;;
  esac
done
if [ -n "$instructions" ]; then
  [ -z "$server_port" ] || { echo "--instructions counts embedded runs only" >&2; exit 1; }
  command -v valgrind > /dev/null || { echo "--instructions needs valgrind (apt-get install valgrind)" >&2; exit 1; }
fi
rows="${1:-1000000}"
packet="${2:-100000}"
repeat="${3:-2}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${4:-}"

enter_work_dir tarlic-packet-bench
if [ -n "$server_port" ]; then
  start_fb_server "$server_port"
  echo "databases through a Firebird server on port $fb_port"
else
  echo "databases as embedded files"
fi

echo "preparing a source of $rows rows in $work"
make_fb_source "$work/src.fdb"
fb_write_async "$work/src.fdb"

head="Connect1 \"$(fb_url "$work/src.fdb")\";
Connect2 \"$(fb_url "$work/dst.fdb")\";
CommitCount 10000;"
printf '%s\nSelect1 "select * from BENCH";\nBatchMove1 BENCH "" batAppend off off;\n' \
  "$head" > single.tls
printf '%s\nPrepareSelect1 Q "select * from BENCH where ID > :Key1 and ID <= :Key2";\nPacketBM1 Q BENCH ID %d BENCH "" batAppend off off;\n' \
  "$head" "$packet" > packets.tls

# Runs tarlic on a script into a fresh destination, the command given in front of it (a
# timer or valgrind); checks that every row arrived.
run_move() {  # script command...
  local script="$1"
  shift
  make_fb "$work/dst.fdb"
  if ! "$@" "$tarlic" "$script" move.log > /dev/null; then
    cat move.log >&2
    echo "tarlic failed on $script" >&2
    exit 1
  fi
  local appended
  appended="$(awk '/^AppendCount/ {s += $3} END {print s + 0}' move.log)"
  [ "$appended" = "$rows" ] || { echo "$script appended $appended of $rows rows" >&2; exit 1; }
}

# "wall cpu" seconds of one run (cpu: user + system of tarlic, the embedded engine included,
# steadier than wall time on a busy machine).
measure() {  # script
  run_move "$1" /usr/bin/time -f "%e %U %S" -o time.txt
  awk '{ printf "%.2f %.2f", $1, $2 + $3 }' time.txt
}

# Instructions executed by one run, the embedded engine included.
count_instructions() {  # script
  run_move "$1" valgrind --tool=callgrind --callgrind-out-file=callgrind.out --log-file=valgrind.txt
  sed -n 's/.*Collected : //p' valgrind.txt
}

if [ -n "$instructions" ]; then
  single="$(count_instructions single.tls)"
  packets="$(count_instructions packets.tls)"
  awk -v n="$rows" -v p="$packet" -v s="$single" -v k="$packets" 'BEGIN {
    printf "%-34s %9s %16s %12s\n", "move (one run, callgrind)", "rows", "instructions", "per row"
    printf "%-34s %9d %16.0f %12.0f\n", "BatchMove, one move", n, s, s / n
    printf "%-34s %9d %16.0f %12.0f\n", "PacketBM, packets of " p, n, k, k / n
    printf "\npackets cost %+.1f%% instructions over the single move (goal: at most +10%%)\n",
           (k / s - 1) * 100
  }'
  exit 0
fi

min() { awk -v x="$1" -v y="$2" 'BEGIN { print (y == "" || x < y) ? x : y }'; }

single_wall="" single_cpu="" packets_wall="" packets_cpu=""
for ((r = 1; r <= repeat; r++)); do
  read -r sw sc <<< "$(measure single.tls)"
  read -r pw pc <<< "$(measure packets.tls)"
  echo "run $r: BatchMove ${sw}s wall ${sc}s cpu, PacketBM ${pw}s wall ${pc}s cpu"
  single_wall="$(min "$sw" "$single_wall")"
  single_cpu="$(min "$sc" "$single_cpu")"
  packets_wall="$(min "$pw" "$packets_wall")"
  packets_cpu="$(min "$pc" "$packets_cpu")"
done

echo
awk -v n="$rows" -v p="$packet" -v sw="$single_wall" -v sc="$single_cpu" \
    -v pw="$packets_wall" -v pc="$packets_cpu" 'BEGIN {
  printf "%-34s %9s %8s %10s %8s\n", "move (best of runs)", "rows", "wall s", "rows/s", "cpu s"
  printf "%-34s %9d %8.2f %10.0f %8.2f\n", "BatchMove, one move", n, sw, n / sw, sc
  printf "%-34s %9d %8.2f %10.0f %8.2f\n", "PacketBM, packets of " p, n, pw, n / pw, pc
  printf "\npackets cost %+.1f%% wall, %+.1f%% cpu over the single move (goal: at most +10%%)\n",
         (pw / sw - 1) * 100, (pc / sc - 1) * 100
}'
