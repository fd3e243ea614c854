#!/usr/bin/env bash
# The demo: makes a SQLite database of 5,000 customers in examples/work/, then runs
# examples/demo.tls, which moves them into a new embedded Firebird database whose CHECK
# constraint refuses a few of them. Run it after building (bash scripts/build.sh).
set -uo pipefail
source "$(dirname "$0")/make-source.sh"
make_source "$here/work"

echo "== $tarlic demo.tls demo.log"
"$tarlic" "$here/demo.tls" demo.log
code=$?
echo
echo "== demo.log"
cat demo.log
echo
echo "== exit code $code"
case $code in
  2)
    cat <<'TEXT'
Exit code 2 means: the script ran to its end, but some rows did not move. They are the
"Problems info:" entries of the log, each with the row's key and the server's reason
(here the CHECK constraint BALANCE_NOT_NEGATIVE). The other rows were appended or
updated and committed. A run without problem rows exits with 0; an error exits with 1.
The databases are in examples/work/ (source.db, target.fdb).
TEXT
    exit 0
    ;;
  *)
    echo "The demo expected exit code 2 (problem rows); see the log above." >&2
    exit 1
    ;;
esac
