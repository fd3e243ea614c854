# Sourced by the example scripts, not run on its own: finds the tarlic executable ($TARLIC,
# else build/tarlic) and makes the demo's SQLite database of 5,000 customers in a fresh
# working folder. Sets $here (examples/), $root (the checkout) and $tarlic.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
tarlic="${TARLIC:-$root/build/tarlic}"
if [ ! -x "$tarlic" ]; then
  echo "No tarlic executable at $tarlic: build first (bash scripts/build.sh)." >&2
  exit 1
fi

# make_source WORK: empties WORK, enters it and runs make-source.tls there; exits the
# script when the database cannot be made.
make_source() {
  rm -rf "$1"
  mkdir -p "$1"
  cd "$1" || exit 1
  if ! "$tarlic" "$here/make-source.tls" make-source.log > /dev/null; then
    cat make-source.log
    echo "The source database could not be made." >&2
    exit 1
  fi
}
