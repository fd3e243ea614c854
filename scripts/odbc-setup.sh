# Registers the open ODBC drivers the tests use in an odbcinst.ini of their own, never the
# system's. Source this file, then:
#
#   odbc_setup DIR   writes DIR/odbcinst.ini (and an empty DIR/odbc.ini) registering
#                    PostgreSQL's (psqlodbcw.so), SQLite's (libsqlite3odbc.so), FreeTDS's
#                    (libtdsodbc.so) and MariaDB's (libmaodbc.so) drivers; points unixODBC at
#                    them (ODBCSYSINI, ODBCINSTINI, ODBCINI) and names the drivers to the
#                    tests in TARLIC_ODBC_PG_DRIVER, TARLIC_ODBC_SQLITE_DRIVER,
#                    TARLIC_ODBC_TDS_DRIVER, TARLIC_ODBC_MARIADB_DRIVER;
#                    DIR/odbc.ini holds one data source, a SQLite file of DIR, named in
#                    TARLIC_ODBC_SQLITE_DSN
#   odbc_cleanup     removes DIR
#
# A driver whose library is missing is left out, and so is its variable.

odbc_setup_dir=""

odbc_find_library() {  # file name
  local dir
  for dir in /usr/lib/x86_64-linux-gnu/odbc /usr/lib/aarch64-linux-gnu/odbc /usr/lib64 \
             /usr/lib/odbc /usr/lib /usr/local/lib; do
    if [[ -f "$dir/$1" ]]; then
      echo "$dir/$1"
      return 0
    fi
  done
  return 1
}

odbc_setup() {  # dir
  odbc_setup_dir="$1"
  mkdir -p "$odbc_setup_dir"
  local ini="$odbc_setup_dir/odbcinst.ini" library
  : > "$ini"
  : > "$odbc_setup_dir/odbc.ini"
  unset TARLIC_ODBC_PG_DRIVER TARLIC_ODBC_SQLITE_DRIVER TARLIC_ODBC_TDS_DRIVER TARLIC_ODBC_SQLITE_DSN \
    TARLIC_ODBC_MARIADB_DRIVER
  if library="$(odbc_find_library psqlodbcw.so)"; then
    printf '[Tarlic PostgreSQL]\nDriver=%s\n\n' "$library" >> "$ini"
    export TARLIC_ODBC_PG_DRIVER="Tarlic PostgreSQL"
  fi
  if library="$(odbc_find_library libsqlite3odbc.so)"; then
    printf '[Tarlic SQLite3]\nDriver=%s\n\n' "$library" >> "$ini"
    export TARLIC_ODBC_SQLITE_DRIVER="Tarlic SQLite3"
    # A data source by name: a SQLite file of this folder.
    printf '[TarlicSqlite]\nDriver=Tarlic SQLite3\nDatabase=%s\n' "$odbc_setup_dir/dsn.db" \
      > "$odbc_setup_dir/odbc.ini"
    export TARLIC_ODBC_SQLITE_DSN="TarlicSqlite"
  fi
  if library="$(odbc_find_library libtdsodbc.so)"; then
    printf '[FreeTDS]\nDriver=%s\n\n' "$library" >> "$ini"
    export TARLIC_ODBC_TDS_DRIVER="FreeTDS"
  fi
  if library="$(odbc_find_library libmaodbc.so)"; then
    printf '[Tarlic MariaDB]\nDriver=%s\n\n' "$library" >> "$ini"
    export TARLIC_ODBC_MARIADB_DRIVER="Tarlic MariaDB"
  fi
  export ODBCSYSINI="$odbc_setup_dir" ODBCINSTINI="odbcinst.ini" ODBCINI="$odbc_setup_dir/odbc.ini"
}

odbc_cleanup() {
  if [[ -n "$odbc_setup_dir" ]]; then
    rm -rf "$odbc_setup_dir"
    odbc_setup_dir=""
  fi
}
