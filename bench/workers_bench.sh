#!/usr/bin/env bash
# Parallel packets benchmark: one BatchMove of N rows against PacketBM of the same rows with
# Workers 1 and Workers 4 (packets of N/32 keys), side by side in one run, into PostgreSQL
# and into MariaDB from SQLite, PostgreSQL from MariaDB, and into a Firebird server from
# SQLite, on throwaway servers of the project's scripts. Prints rows/s, the ratio to the
# single move, peak memory, the machine's cores and whether the targets hold (Workers 4 at
# least 1.7x one BatchMove into PostgreSQL, 1.5x into MariaDB and Firebird; Workers 1 within
# 15% of one BatchMove; peak memory at most 4 times that of one move).
#
#   bench/workers_bench.sh [rows] [build folder]   (defaults: 10000000, build-release)
#
# Build first, in Release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARLIC_TESTS=OFF
#   cmake --build build-release --target tarlic
set -euo pipefail

rows="${1:-10000000}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/bench/bench_common.sh"
use_build "${2:-}"
require_sqlite3
commit=10000
packet=$((rows / 32))

enter_work_dir tarlic-workers-bench
source "$root/scripts/pg-server.sh"
source "$root/scripts/mariadb-server.sh"
trap 'pg_server_stop > /dev/null 2>&1 || true; my_server_stop > /dev/null 2>&1 || true;
      stop_fb_server; rm -rf "$work" "$work-pg" "$work-my"' EXIT
pg_server_start "$work-pg" 25434 > /dev/null
my_server_start "$work-my" 23306 > /dev/null
start_fb_server 23050 > /dev/null
export PGPASSWORD="$PG_SERVER_PASSWORD" PGOPTIONS="-c client_min_messages=warning"
export MYSQL_PWD="$MY_SERVER_PASSWORD"
echo "$(nproc) cores; PostgreSQL on port $PG_SERVER_PORT, MariaDB on $MY_SERVER_PORT," \
  "Firebird on $fb_port; $rows rows in packets of $packet"

pg_do() {
  psql -X -q -A -t -v ON_ERROR_STOP=1 -h "$PG_SERVER_HOST" -p "$PG_SERVER_PORT" \
    -U "$PG_SERVER_USER" -d postgres -c "$1"
}
my_do() {
  mariadb --no-defaults --protocol=TCP -h "$MY_SERVER_HOST" -P "$MY_SERVER_PORT" \
    -u "$MY_SERVER_USER" -N -B tarlic -e "$1"
}
pg_url="zdbc:postgresql://$PG_SERVER_HOST:$PG_SERVER_PORT/postgres?UID=$PG_SERVER_USER;PWD=$PG_SERVER_PASSWORD"
my_url="zdbc:mysql://$MY_SERVER_HOST:$MY_SERVER_PORT/tarlic?UID=$MY_SERVER_USER;PWD=$MY_SERVER_PASSWORD"
my_ddl="create table BENCH (ID integer not null primary key, NAME varchar(40),
  AMOUNT decimal(18,4), STAMP datetime, NOTE varchar(200))"

echo "preparing the sources"
make_sqlite "$work/src.db" "$rows"
my_do "drop table if exists BENCH; $my_ddl"
cat > mysrc.tls <<SCRIPT
Connect1 "zdbc:sqlite-3:///$work/src.db";
Connect2 "$my_url";
CommitCount 50000;
Select1 "select * from BENCH";
BatchMove1 BENCH "" batAppend off off;
SCRIPT
run_script mysrc.tls mysrc.log
my_do "rename table BENCH to SRC"

fresh() {  # destination
  case "$1" in
    pg) pg_do "drop table if exists bench; $ddl" ;;
    my) my_do "drop table if exists BENCH; $my_ddl" ;;
    fb) make_fb "$work/dst.fdb" ;;
  esac
}
landed() {  # destination
  case "$1" in
    pg) pg_do "select count(*) from bench" ;;
    my) my_do "select count(*) from BENCH" ;;
    fb) fb_landed ;;
  esac
}

# One run: `kind` is single, w1 or w4.
run() {  # key label source-url source-table dest dest-url kind
  local key="$1" label="$2" src="$3" table="$4" dest="$5" dst="$6" kind="$7"
  fresh "$dest"
  {
    echo "Connect1 \"$src\";"
    echo "Connect2 \"$dst\";"
    echo "CommitCount $commit;"
    if [ "$kind" = single ]; then
      echo "Select1 \"select * from $table\";"
      echo "BatchMove1 BENCH \"\" batAppend off off;"
    else
      echo "Workers ${kind#w};"
      echo "PrepareSelect1 Q \"select * from $table where ID > :Key1 and ID <= :Key2\";"
      echo "PacketBM1 Q $table ID $packet BENCH \"\" batAppend off off;"
    fi
  } > run.tls
  chmod 600 run.tls
  /usr/bin/time -v -o time.txt "$tarlic" run.tls run.log > /dev/null ||
    { cat run.log >&2; echo "failed: $label" >&2; exit 1; }
  local n
  n="$(landed "$dest")"
  [ "$n" = "$rows" ] || { echo "$label: $n of $rows rows landed" >&2; exit 1; }
  report "$key" "$label" "$rows" "$n" ""
}

printf "%-50s %8s %7s %9s %6s %8s %9s\n" move rows seconds rows/s ratio "peak MB" landed
sqlite_url="zdbc:sqlite-3:///$work/src.db"
declare -a pairs=(
  "sqlite-pg|SQLite -> PostgreSQL|$sqlite_url|BENCH|pg|$pg_url|1.7"
  "my-pg|MariaDB -> PostgreSQL|$my_url|SRC|pg|$pg_url|1.7"
  "sqlite-my|SQLite -> MariaDB|$sqlite_url|BENCH|my|$my_url|1.5"
  "sqlite-fb|SQLite -> Firebird server|$sqlite_url|BENCH|fb|$(fb_url "$work/dst.fdb")|1.5"
)
declare -a goals=()
for pair in "${pairs[@]}"; do
  IFS='|' read -r key label src table dest dst want <<< "$pair"
  reference_key="$key-single"
  run "$key-single" "$label, one BatchMove" "$src" "$table" "$dest" "$dst" single
  run "$key-w1" "$label, PacketBM Workers 1" "$src" "$table" "$dest" "$dst" w1
  run "$key-w4" "$label, PacketBM Workers 4" "$src" "$table" "$dest" "$dst" w4
  goals+=("$label: Workers 4 / one BatchMove|$(ratio "${rate[$key-w4]}" "${rate[$key-single]}")|$want|")
  goals+=("$label: Workers 1 / one BatchMove|$(ratio "${rate[$key-w1]}" "${rate[$key-single]}")|0.85|")
  goals+=("$label: peak memory Workers 4 / one move|$(ratio "${mem[$key-w4]}" "${mem[$key-single]}")|4|at-most")
done
echo
for g in "${goals[@]}"; do
  IFS='|' read -r text measured wanted how <<< "$g"
  goal "$text" "$measured" "$wanted" "$how"
done
