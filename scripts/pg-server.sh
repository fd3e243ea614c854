# A throwaway PostgreSQL cluster for the tests and benchmarks that reach PostgreSQL. Source
# this file, then:
#
#   pg_server_start DIR [first port]   creates a cluster under DIR (removed first) with
#                                      Debian's initdb, starts it on the first free local
#                                      port from the given one (default 55432) and on a Unix
#                                      socket under DIR, and sets PG_SERVER_HOST,
#                                      PG_SERVER_PORT, PG_SERVER_USER, PG_SERVER_PASSWORD and
#                                      PG_SERVER_SOCKET_DIR
#   pg_server_stop                     stops it and removes DIR
#
# The cluster lives apart from any system installation: its own data folder, socket folder
# and port, bound to 127.0.0.1. The superuser gets a fresh random password for each start
# (scram-sha-256 over TCP and the socket alike), so no fixed password exists anywhere.
# initdb and the server refuse to run as root, so under root they run as the system user
# tarlic-pg (created when missing); otherwise as the calling user.

PG_SERVER_HOST=""
PG_SERVER_PORT=""
PG_SERVER_USER=""
PG_SERVER_PASSWORD=""
PG_SERVER_SOCKET_DIR=""
pg_server_root=""
pg_server_bin=""

pg_port_in_use() {  # port
  (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null
}

# Runs a command as the cluster's owner, from a folder it can enter (every path given is
# absolute).
pg_as_owner() {
  if [ "$(id -u)" = 0 ]; then
    (cd / && runuser -u tarlic-pg -- "$@")
  else
    "$@"
  fi
}

pg_server_start() {  # dir [first port]
  local root="$1" port="${2:-55432}"
  pg_server_bin="$(ls -d /usr/lib/postgresql/*/bin 2> /dev/null | sort -V | tail -n 1)"
  if [ ! -x "$pg_server_bin/initdb" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends postgresql > /dev/null
    pg_server_bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
  fi
  if [ "$(id -u)" = 0 ] && ! id tarlic-pg > /dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin tarlic-pg
  fi
  while pg_port_in_use "$port"; do port=$((port + 1)); done

  rm -rf "$root"
  mkdir -p "$root/socket"
  chmod 700 "$root"
  [ "$(id -u)" = 0 ] && chown -R tarlic-pg: "$root"
  if ! pg_as_owner test -w "$root"; then
    echo "the PostgreSQL test cluster's owner cannot reach $root (a parent folder closed to it?)" >&2
    return 1
  fi

  PG_SERVER_USER=postgres
  PG_SERVER_PASSWORD="$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  # Through a file that only the owner reads, so that the password is on no command line.
  (umask 077 && printf '%s\n' "$PG_SERVER_PASSWORD" > "$root/pwfile")
  [ "$(id -u)" = 0 ] && chown tarlic-pg: "$root/pwfile"
  if ! pg_as_owner "$pg_server_bin/initdb" -D "$root/data" -U "$PG_SERVER_USER" \
    --pwfile="$root/pwfile" --auth=scram-sha-256 --encoding=UTF8 --locale=C \
    > "$root/initdb.log" 2>&1; then
    cat "$root/initdb.log" >&2
    echo "initdb of the PostgreSQL test cluster failed" >&2
    rm -f "$root/pwfile"
    return 1
  fi
  rm -f "$root/pwfile"
  cat >> "$root/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$root/socket'
fsync = off
synchronous_commit = off
full_page_writes = off
lc_messages = 'C'
max_connections = 200
CONF

  pg_server_root="$root"
  if ! pg_as_owner "$pg_server_bin/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 60 \
    start > "$root/pg_ctl.log" 2>&1; then
    cat "$root/pg_ctl.log" "$root/server.log" >&2
    echo "the PostgreSQL test server did not start on port $port" >&2
    pg_server_stop
    return 1
  fi
  PG_SERVER_HOST=127.0.0.1
  PG_SERVER_PORT="$port"
  PG_SERVER_SOCKET_DIR="$root/socket"
  export PG_SERVER_HOST PG_SERVER_PORT PG_SERVER_USER PG_SERVER_PASSWORD PG_SERVER_SOCKET_DIR
}

pg_server_stop() {
  [ -n "$pg_server_root" ] || return 0
  if [ -f "$pg_server_root/data/postmaster.pid" ]; then
    pg_as_owner "$pg_server_bin/pg_ctl" -D "$pg_server_root/data" -m immediate -w stop \
      > /dev/null 2>&1 || true
  fi
  rm -rf "$pg_server_root"
  pg_server_root=""
  PG_SERVER_PORT=""
}
