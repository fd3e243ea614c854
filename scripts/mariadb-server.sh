# A throwaway MariaDB server for the tests and benchmarks that reach MySQL/MariaDB. Source
# this file, then:
#
#   my_server_start DIR [first port]   initialises a data folder under DIR (removed first)
#                                      with mariadb-install-db, starts mariadbd on the first
#                                      free local port from the given one (default 33306)
#                                      and on a Unix socket under DIR, creates the user
#                                      tarlic with a fresh random password and the database
#                                      tarlic, and sets MY_SERVER_HOST, MY_SERVER_PORT,
#                                      MY_SERVER_SOCKET, MY_SERVER_USER, MY_SERVER_PASSWORD
#                                      (and MY_SERVER_CNF: a client option file that holds
#                                      the login, for the mariadb command line tools)
#   my_server_stop                     stops it and removes DIR
#
# The server lives apart from any system installation: --no-defaults, its own data folder,
# socket and port, bound to 127.0.0.1. The passwords (the user's and root's) are fresh for
# each start and reach the server through a startup file that only the owner reads, so they
# are on no command line. mariadbd does not run as root, so under root it runs as the system
# user tarlic-my (created when missing); otherwise as the calling user.

MY_SERVER_HOST=""
MY_SERVER_PORT=""
MY_SERVER_SOCKET=""
MY_SERVER_USER=""
MY_SERVER_PASSWORD=""
MY_SERVER_CNF=""
my_server_root=""

my_port_in_use() {  # port
  (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null
}

# Runs a command as the server's owner, from a folder it can enter (every path given is
# absolute).
my_as_owner() {
  if [ "$(id -u)" = 0 ]; then
    (cd / && runuser -u tarlic-my -- "$@")
  else
    "$@"
  fi
}

my_server_start() {  # dir [first port]
  local root="$1" port="${2:-33306}"
  if ! command -v mariadb-install-db > /dev/null || [ ! -x /usr/sbin/mariadbd ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends mariadb-server > /dev/null
  fi
  if [ "$(id -u)" = 0 ] && ! id tarlic-my > /dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin tarlic-my
  fi
  while my_port_in_use "$port"; do port=$((port + 1)); done

  rm -rf "$root"
  mkdir -p "$root/data" "$root/tmp"
  chmod 700 "$root"
  [ "$(id -u)" = 0 ] && chown -R tarlic-my: "$root"
  if ! my_as_owner test -w "$root"; then
    echo "the MariaDB test server's owner cannot reach $root (a parent folder closed to it?)" >&2
    return 1
  fi

  local owner
  owner="$(my_as_owner id -un)"
  # The bootstrap server writes temporary files too, by default under the caller's TMPDIR,
  # which the server's owner may not be able to write (root's own, say): it gets the
  # server's own folder instead, as the running server does.
  if ! my_as_owner mariadb-install-db --no-defaults --datadir="$root/data" --user="$owner" \
    --tmpdir="$root/tmp" --auth-root-authentication-method=normal --skip-test-db \
    > "$root/install-db.log" 2>&1; then
    cat "$root/install-db.log" >&2
    echo "mariadb-install-db of the MariaDB test server failed" >&2
    return 1
  fi

  MY_SERVER_USER=tarlic
  MY_SERVER_PASSWORD="$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  local root_password
  root_password="$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  # Run by the server as it starts, before it accepts anyone: root never stays without a
  # password.
  (umask 077 && cat > "$root/init.sql" <<SQL
DELETE FROM mysql.global_priv WHERE (User = 'root' AND Host <> 'localhost') OR User = '';
FLUSH PRIVILEGES;
ALTER USER 'root'@'localhost' IDENTIFIED BY '$root_password';
CREATE USER IF NOT EXISTS '$MY_SERVER_USER'@'%' IDENTIFIED BY '$MY_SERVER_PASSWORD';
CREATE USER IF NOT EXISTS '$MY_SERVER_USER'@'localhost' IDENTIFIED BY '$MY_SERVER_PASSWORD';
GRANT ALL PRIVILEGES ON *.* TO '$MY_SERVER_USER'@'%' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$MY_SERVER_USER'@'localhost' WITH GRANT OPTION;
CREATE DATABASE IF NOT EXISTS tarlic CHARACTER SET utf8mb4;
FLUSH PRIVILEGES;
SQL
  )
  (umask 077 && cat > "$root/client.cnf" <<CNF
[client]
user=$MY_SERVER_USER
password=$MY_SERVER_PASSWORD
socket=$root/mysqld.sock
CNF
  )
  [ "$(id -u)" = 0 ] && chown tarlic-my: "$root/init.sql"

  my_server_root="$root"
  my_as_owner /usr/sbin/mariadbd --no-defaults --datadir="$root/data" --tmpdir="$root/tmp" \
    --socket="$root/mysqld.sock" --port="$port" --bind-address=127.0.0.1 \
    --pid-file="$root/mysqld.pid" --log-error="$root/server.log" \
    --init-file="$root/init.sql" --skip-name-resolve --skip-log-bin \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    --lc-messages-dir=/usr/share/mysql --lc-messages=en_US \
    --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --sync-binlog=0 \
    --innodb-buffer-pool-size=128M --max-connections=200 --max-allowed-packet=64M \
    > /dev/null 2>&1 &
  local tries=0
  until mariadb-admin --defaults-file="$root/client.cnf" --connect-timeout=2 ping \
    > /dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 120 ] || ! kill -0 $! 2> /dev/null; then
      cat "$root/server.log" >&2
      echo "the MariaDB test server did not start on port $port" >&2
      my_server_stop
      return 1
    fi
    sleep 0.5
  done
  rm -f "$root/init.sql"
  MY_SERVER_HOST=127.0.0.1
  MY_SERVER_PORT="$port"
  MY_SERVER_SOCKET="$root/mysqld.sock"
  MY_SERVER_CNF="$root/client.cnf"
  export MY_SERVER_HOST MY_SERVER_PORT MY_SERVER_SOCKET MY_SERVER_USER MY_SERVER_PASSWORD
  export MY_SERVER_CNF
}

my_server_stop() {
  [ -n "$my_server_root" ] || return 0
  local pid
  pid="$(cat "$my_server_root/mysqld.pid" 2> /dev/null || true)"
  if [ -n "$pid" ] && kill -TERM "$pid" 2> /dev/null; then
    local tries=0
    while kill -0 "$pid" 2> /dev/null && [ "$tries" -lt 120 ]; do
      tries=$((tries + 1))
      sleep 0.25
    done
    kill -KILL "$pid" 2> /dev/null || true
  fi
  rm -rf "$my_server_root"
  my_server_root=""
  MY_SERVER_PORT=""
}
