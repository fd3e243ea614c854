# Shared by the move benchmarks, sourced after they set `rows` (the row count) and `tarlic`
# (the executable): the BENCH table, running a script, and making Firebird databases.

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

# Forced writes off, so that the figures compare the moves rather than the disk.
fb_write_async() {  # file
  if [ -n "$fb_port" ]; then
    gfix -write async "127.0.0.1/$fb_port:$1"
  else
    gfix -write async "$1" -user SYSDBA
  fi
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
