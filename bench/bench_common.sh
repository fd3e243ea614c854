# Shared by the move benchmarks, sourced after they set `rows` (the row count) and `tarlic`
# (the executable): the BENCH table, running a script, and making Firebird databases.

ddl="create table BENCH (ID integer not null primary key, NAME varchar(40), AMOUNT numeric(18,4), STAMP timestamp, NOTE varchar(200))"

# Makes a fresh folder under $TMPDIR (removed on exit) the current one, as $work.
enter_work_dir() {  # name-prefix
  work="$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  cd "$work"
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
    echo "Connect2 \"zdbc:firebird-3.0:///$1?create=true\";"
    echo "Execute2 \"$ddl\";"
    if [ "${2:-}" = half ]; then
      echo "Execute2 \"execute block as declare i integer = 0; begin while (i < $rows) do begin"
      echo "  insert into BENCH (ID, NAME) values (:i, 'old'); i = i + 2; end end\";"
    fi
  } > make.tls
  run_script make.tls make.log
  gfix -write async "$1" -user SYSDBA
}

# A new Firebird database holding the $rows rows every benchmark moves: the same values the
# driver benchmarks write.
make_fb_source() {  # file
  cat > fbsrc.tls <<SCRIPT
Connect1 "zdbc:firebird-3.0:///$1?create=true";
Execute1 "$ddl";
Execute1 "execute block as declare i integer = 0; begin while (i < $rows) do begin
  insert into BENCH values (:i, 'name-' || :i, :i * 1.2345,
    dateadd(:i second to timestamp '2024-01-01 00:00:00'),
    iif(mod(:i, 3) = 0, null, 'a note of moderate length for row number ' || :i));
  i = i + 1; end end";
SCRIPT
  run_script fbsrc.tls fbsrc.log
}
