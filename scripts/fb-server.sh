# A throwaway Firebird server for the tests and benchmarks that reach Firebird over TCP, as
# a production server is reached. Source this file, then:
#
#   fb_server_start DIR [first port]   starts Debian's /usr/sbin/firebird (firebird3.0-server,
#                                      installed when missing) on the first free local port
#                                      from the given one (default 3057), with its own files
#                                      under DIR, and sets FB_SERVER_PORT, FB_SERVER_USER and
#                                      FB_SERVER_PASSWORD
#   fb_server_stop                     stops it again
#
# The server lives apart from any system installation: its own configuration (bound to
# 127.0.0.1), lock folder and copy of the security database, where SYSDBA gets a fresh random
# password for each start. So it cannot clash with a system server or with the embedded
# engines of other tests, which would otherwise fight over one security database, and no
# fixed password exists anywhere. It runs as the calling user.

FB_SERVER_PORT=""
FB_SERVER_USER=""
FB_SERVER_PASSWORD=""
fb_server_pid=""

# Whether something accepts connections on a local port (bash's own /dev/tcp: a minimal
# machine may lack ss and netstat).
fb_port_in_use() {  # port
  (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null
}

fb_server_start() {  # dir [first port]
  local root="$1" port="${2:-3057}"
  if [ ! -x /usr/sbin/firebird ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends firebird3.0-server > /dev/null
  fi
  # The package's own root folder (messages, plugins, character sets), under the
  # architecture's library folder.
  local home
  home="$(dirname /usr/lib/*/firebird/3.0/firebird.msg)"
  while fb_port_in_use "$port"; do port=$((port + 1)); done

  rm -rf "$root"
  mkdir -p "$root/lock"
  chmod 700 "$root"
  local entry
  for entry in "$home"/*; do
    case "${entry##*/}" in
      firebird.conf | databases.conf | intl) ;;
      *) ln -s "$entry" "$root/${entry##*/}" ;;
    esac
  done
  # The character-set module and its configuration as files of the root's own: reached
  # through links, the server loads the module but defines none of its sets and refuses
  # every connection character set but the built-in ones ("CHARACTER SET WIN1251 is not
  # defined").
  mkdir "$root/intl"
  for entry in "$home"/intl/*; do cp -L "$entry" "$root/intl/${entry##*/}"; done
  cp /var/lib/firebird/3.0/system/security3.fdb "$root/security3.fdb"
  cat > "$root/firebird.conf" <<CONF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
SecurityDatabase = $root/security3.fdb
UdfAccess = None
CONF
  cat > "$root/databases.conf" <<CONF
security.db = $root/security3.fdb
{
  RemoteAccess = false
}
CONF

  FB_SERVER_USER=SYSDBA
  FB_SERVER_PASSWORD="$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  # Through standard input, so that the password is on no command line.
  if ! FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" isql-fb -q -b -user SYSDBA "$root/security3.fdb" \
    > "$root/isql.log" 2>&1 <<SQL; then
create or alter user SYSDBA password '$FB_SERVER_PASSWORD' using plugin Srp;
commit;
SQL
    cat "$root/isql.log" >&2
    echo "cannot set the password of the Firebird test server" >&2
    return 1
  fi

  FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" /usr/sbin/firebird > "$root/server.log" 2>&1 &
  fb_server_pid=$!
  local _
  for _ in $(seq 100); do
    if fb_port_in_use "$port"; then
      FB_SERVER_PORT="$port"
      return 0
    fi
    kill -0 "$fb_server_pid" 2> /dev/null || break
    sleep 0.1
  done
  cat "$root/server.log" >&2
  echo "the Firebird test server did not start on port $port" >&2
  fb_server_stop
  return 1
}

fb_server_stop() {
  [ -n "$fb_server_pid" ] || return 0
  # Once it has served connections, the standalone server does not always end on SIGTERM;
  # its files are throwaway, so it is killed when it has not ended after a few seconds.
  kill "$fb_server_pid" 2> /dev/null || true
  local _
  for _ in $(seq 30); do
    kill -0 "$fb_server_pid" 2> /dev/null || break
    sleep 0.1
  done
  kill -KILL "$fb_server_pid" 2> /dev/null || true
  wait "$fb_server_pid" 2> /dev/null || true
  fb_server_pid=""
  FB_SERVER_PORT=""
}
