# Shared by the move benchmarks, sourced once they set `root` (the top of the sources): the
# build folder, the BENCH table, running a script, and making Firebird databases. The
# functions read `rows` (the row count) and `tarlic` (the executable), which the benchmark
# sets before it calls them.

# The build folder named on the command line, relative to the folder the benchmark was
# started in, else build-release at the top of the sources; absolute, because the benchmark
# runs tarlic from a work folder of its own.
build_folder() {  # [folder]
  realpath -m "${1:-$root/build-release}"
}

# Sets `build` to the build folder named (see build_folder) and `tarlic` to its executable,
# which must have been built.
use_build() {  # [folder]
  build="$(build_folder "${1:-}")"
  tarlic="$build/tarlic"
  require_built "$tarlic"
}

# Ends the benchmark when one of the executables it runs has not been built.
require_built() {  # executable...
  local exe
  for exe in "$@"; do
    [ -x "$exe" ] || { echo "missing $exe: build it first (see the head of $(basename "$0"))" >&2; exit 1; }
  done
}

# Debian's pgloader, installed with apt-get when missing (it serves the benchmarks only).
require_pgloader() {
  if ! command -v pgloader > /dev/null; then
    echo "installing pgloader"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq pgloader > /dev/null
  fi
}

require_sqlite3() {
  command -v sqlite3 > /dev/null || { echo "the sqlite3 command-line tool is needed" >&2; exit 1; }
}

ddl="create table BENCH (ID integer not null primary key, NAME varchar(40), AMOUNT numeric(18,4), STAMP timestamp, NOTE varchar(200))"

# Empty while the databases are embedded files; the server's port once start_fb_server ran.
fb_port=""

# Makes a fresh folder under $TMPDIR (removed on exit, with a server started for it) the
# current one, as $work.
enter_work_dir() {  # name-prefix
  work="$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")"
  trap 'stop_fb_server; rm -rf "$work"' EXIT
  cd "$work"
}

# A SQLite file holding the BENCH table with `rows` generated rows.
make_sqlite() {  # file rows
  sqlite3 "$1" <<SQL
$ddl;
insert into BENCH
  with recursive n(i) as (select 0 union all select i + 1 from n where i < $2 - 1)
  select i, 'name-' || i, i * 12345 / 10000.0,
         datetime('2024-01-01', '+' || i || ' seconds'),
         case when i % 3 = 0 then null else 'a note of moderate length for row number ' || i end
  from n;
SQL
}

# Starts a throwaway PostgreSQL cluster (scripts/pg-server.sh) for the life of the benchmark,
# stopped with it, and defines psql_do. The cluster's own folder sits beside the work
# folder: the work folder is closed to the cluster's owner, an unprivileged user when the
# benchmark runs as root. The server's owner reaches it over TCP with the password in
# PGPASSWORD: on no command line.
start_pg_server() {  # port
  source "$root/scripts/pg-server.sh"
  trap 'pg_server_stop > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
  pg_server_start "$work-server" "$1" > /dev/null
  export PGPASSWORD="$PG_SERVER_PASSWORD" PGOPTIONS="-c client_min_messages=warning"
  echo "PostgreSQL server on $PG_SERVER_HOST:$PG_SERVER_PORT; work folder $work; $(nproc) cores"
}
psql_do() {  # database sql
  psql -X -q -A -t -v ON_ERROR_STOP=1 -h "$PG_SERVER_HOST" -p "$PG_SERVER_PORT" \
    -U "$PG_SERVER_USER" -d "$1" -c "$2"
}

# Starts a throwaway Firebird server (scripts/fb-server.sh) for the life of the benchmark;
# from then on the databases of $work are reached through it over TCP, as a production
# server would be. The client library and gfix take the login from ISC_USER/ISC_PASSWORD,
# so that the password appears in no script and no log.
start_fb_server() {  # port
  source "$root/scripts/fb-server.sh"
  fb_server_start "$work/server" "$1"
  fb_port="$FB_SERVER_PORT"
  export ISC_USER="$FB_SERVER_USER" ISC_PASSWORD="$FB_SERVER_PASSWORD"
}

stop_fb_server() {
  if declare -F fb_server_stop > /dev/null; then fb_server_stop; fi
}

# The zdbc: URL of a Firebird database file, through the server when one was started.
fb_url() {  # file
  if [ -n "$fb_port" ]; then
    echo "zdbc:firebird-3.0://127.0.0.1:$fb_port/$1"
  else
    echo "zdbc:firebird-3.0:///$1"
  fi
}

# A Firebird database file as gfix and isql name it: through the server when one was started.
fb_tool_name() {  # file
  if [ -n "$fb_port" ]; then
    echo "127.0.0.1/$fb_port:$1"
  else
    echo "$1"
  fi
}

# Forced writes off, so that the figures compare the moves rather than the disk.
fb_write_async() {  # file
  gfix -write async "$(fb_tool_name "$1")" -user SYSDBA
}

# Runs a tarlic script; fails the benchmark when tarlic does not end with 0.
run_script() {  # script-file log-file
  if ! "$tarlic" "$1" "$2" > /dev/null; then
    cat "$2" >&2
    echo "tarlic failed on $1" >&2
    exit 1
  fi
}

# A new Firebird database with the BENCH table, forced writes off; with "half", it already
# holds the even keys under other names.
make_fb() {  # file [half]
  rm -f "$1"
  {
    echo "Connect2 \"$(fb_url "$1")?create=true\";"
    echo "Execute2 \"$ddl\";"
    if [ "${2:-}" = half ]; then
      echo "Execute2 \"execute block as declare i integer = 0; begin while (i < $rows) do begin"
      echo "  insert into BENCH (ID, NAME) values (:i, 'old'); i = i + 2; end end\";"
    fi
  } > make.tls
  run_script make.tls make.log
  fb_write_async "$1"
}

# A new Firebird database holding the $rows rows every benchmark moves: the same values the
# driver benchmarks write.
make_fb_source() {  # file
  cat > fbsrc.tls <<SCRIPT
Connect1 "$(fb_url "$1")?create=true";
Execute1 "$ddl";
Execute1 "execute block as declare i integer = 0; begin while (i < $rows) do begin
  insert into BENCH values (:i, 'name-' || :i, :i * 1.2345,
    dateadd(:i second to timestamp '2024-01-01 00:00:00'),
    iif(mod(:i, 3) = 0, null, 'a note of moderate length for row number ' || :i));
  i = i + 1; end end";
SCRIPT
  run_script fbsrc.tls fbsrc.log
}

# Wall seconds and peak resident megabytes of the last run timed into time.txt
# (/usr/bin/time -v).
wall_of() {
  awk -F': ' '/Elapsed \(wall clock\)/ {
    n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' time.txt
}
rss_of() {
  awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' time.txt
}

# Rates and peak memory by key. A benchmark that compares against a reference run names its
# key in reference_key; each result line then shows its ratio to it.
declare -A rate mem
reference_key=""
report() {  # key label rows landed counts
  local wall rss
  wall="$(wall_of)"
  rss="$(rss_of)"
  rate[$1]="$(awk -v n="$3" -v w="$wall" 'BEGIN { printf "%.0f", n / w }')"
  mem[$1]="$rss"
  local ratio="-"
  [ -n "$reference_key" ] && [ -n "${rate[$reference_key]:-}" ] &&
    ratio="$(awk -v a="${rate[$1]}" -v b="${rate[$reference_key]}" 'BEGIN { printf "%.2f", a / b }')"
  printf "%-50s %8d %7.2f %9d %6s %8s %9d  %s\n" "$2" "$3" "$wall" "${rate[$1]}" "$ratio" "$rss" "$4" "$5"
}

# A target line: the measured ratio against the wanted one.
goal() {  # text measured wanted [at-most]
  local verdict
  if [ "${4:-}" = at-most ]; then
    verdict="$(awk -v m="$2" -v w="$3" 'BEGIN { print (m <= w) ? "met" : "NOT met" }')"
    printf "%-62s %7.2f  (at most %s)  %s\n" "$1" "$2" "$3" "$verdict"
  else
    verdict="$(awk -v m="$2" -v w="$3" 'BEGIN { print (m >= w) ? "met" : "NOT met" }')"
    printf "%-62s %7.2f  (at least %s)  %s\n" "$1" "$2" "$3" "$verdict"
  fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# One tarlic move, with the CommitCount in `commit`; the destination is prepared by the
# caller. `batch` is the value of TARLIC_BATCH_ROWS (empty: the driver's own); `flags` the
# move's on/off words, `off off` unless given (given empty: none, the move's defaults).
tarlic_move() {  # key label batch source-url dest-url table mode rows expected landed-command [flags]
  local key="$1" label="$2" batch="$3" src="$4" dst="$5" table="$6" mode="$7" n="$8" expect="$9"
  local count="${10}" flags="${11-off off}"
  cat > move.tls <<SCRIPT
Connect1 "$src";
Connect2 "$dst";
CommitCount $commit;
Select1 "select * from $table";
BatchMove1 $table "" $mode${flags:+ $flags};
SCRIPT
  chmod 600 move.tls
  local code=0
  if [ -n "$batch" ]; then
    TARLIC_BATCH_ROWS="$batch" /usr/bin/time -v -o time.txt "$tarlic" move.tls move.log > /dev/null || code=$?
  else
    (unset TARLIC_BATCH_ROWS; /usr/bin/time -v -o time.txt "$tarlic" move.tls move.log > /dev/null) || code=$?
  fi
  if [ "$code" -ne 0 ] && [ "$code" -ne 2 ]; then
    cat move.log >&2
    echo "the move failed: $label" >&2
    exit 1
  fi
  local counts landed
  counts="$(awk '/^(AppendCount|UpdateCount|ProblemCount)/ {printf "%s%s ", substr($1, 1, 1), $3}' move.log)"
  landed="$($count)"
  [ "$landed" -eq "$expect" ] || { echo "$label: $landed rows landed, $expect expected ($counts)" >&2; exit 1; }
  report "$key" "$label" "$n" "$landed" "$counts"
}

# Rows in the BENCH table of $work/dst.fdb.
fb_landed() {
  echo "select count(*) from BENCH;" | isql-fb -q -user SYSDBA "$(fb_tool_name "$work/dst.fdb")" |
    awk 'NF == 1 && $1 ~ /^[0-9]+$/ {print $1}'
}
