#!/usr/bin/env bash
# Installs every Debian package the build, the demo and the tests need (Debian 12, root).
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config make
  libgtest-dev googletest libbenchmark-dev
  libsqlite3-dev sqlite3
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  postgresql libpq-dev  # the PostgreSQL driver and its throwaway test cluster
  unixodbc unixodbc-dev tdsodbc odbc-postgresql libsqliteodbc odbc-mariadb  # the ODBC driver, FreeTDS, test drivers
  mariadb-server libmariadb-dev  # the MySQL/MariaDB driver and its throwaway test server
  nlohmann-json3-dev  # the JSON of the run's report (--report)
  clang libclang-rt-14-dev llvm  # the sanitized build and the fuzzer: runtimes, symbolizer
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
