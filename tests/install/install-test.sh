#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what lands there: the executable runs
# a script, `man tarlic` finds and renders the page without a formatter warning, the manual
# is there, and the driver registry goes under the prefix when the sources have one.
# Usage: install-test.sh <build folder> <source folder>
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/bin/tarlic" ] || fail "no executable at $prefix/bin/tarlic"
printf 'Define A=1;\n' >"$prefix/run.tls"
summary=$(cd "$prefix" && ./bin/tarlic run.tls run.log </dev/null) || fail "the installed tarlic failed: $summary"
grep -q "Work completed successfully" <<<"$summary" || fail "no success summary: $summary"

page="$prefix/share/man/man1/tarlic.1"
[ -f "$page" ] || fail "no man page at $page"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
shown=$(MANPATH="$prefix/share/man" MANWIDTH=200 LC_ALL=C man -P cat tarlic 2>/dev/null | col -b | tr -s " ") ||
  fail "man tarlic did not find the installed page"
for expected in "tarlic - move data between two relational databases" "EXIT STATUS" \
  "BatchMove1" "DefineFile" "Rejects" "--check script"; do
  grep -qF -- "$expected" <<<"$shown" || fail "the rendered page lacks \"$expected\""
done

[ -f "$prefix/share/doc/tarlic/manual.md" ] || fail "no manual under share/doc/tarlic"
if [ -f "$source/etc/dbxdrivers.ini" ]; then
  [ -f "$prefix/etc/tarlic/dbxdrivers.ini" ] || fail "no driver registry under etc/tarlic"
else
  [ ! -e "$prefix/etc" ] || fail "an etc folder without a registry to put there"
fi
echo "install test passed"
