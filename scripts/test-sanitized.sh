#!/usr/bin/env bash
# The second pass of scripts/test.sh: every test once more in a build under AddressSanitizer
# and UndefinedBehaviorSanitizer (clang, build-sanitize/), then the script reader's fuzz
# target for 60 seconds on its corpus. A sanitizer finding or a fuzzer crash fails the run.
# The throwaway Firebird server of the first pass is expected in TARLIC_FB_SERVER.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${TARLIC_SANITIZE_BUILD:-build-sanitize}"
fuzz_seconds="${TARLIC_FUZZ_SECONDS:-60}"

# ccache only speeds up a developer's repeated runs; a fresh CI machine builds without it.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# One clang build serves both: the sanitized tests and the libFuzzer target.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARLIC_SANITIZE=ON -DTARLIC_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build "$build"

# A finding ends the process with 86, a code tarlic itself never gives, and its report goes
# to standard error, which the tests of the executable require to be empty. The
# suppressions name only the Firebird client library's own start-up allocations.
asan="halt_on_error=1:exitcode=86:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=86"
export LSAN_OPTIONS="suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0"

# Leaks are looked for in the unit tests. Where the embedded Firebird engine runs (the
# integration and golden tests, in-process or in the tarlic they start), LeakSanitizer's
# stop-the-world tracer now and then crashes on the engine's exiting threads at process
# end, failing a run that found nothing; there the other checks run without it.
(cd "$build" && ASAN_OPTIONS="$asan:detect_leaks=1" ctest --output-on-failure -j2 --timeout 1200 -L unit)
(cd "$build" && ASAN_OPTIONS="$asan:detect_leaks=0" ctest --output-on-failure -j2 --timeout 1200 -LE unit)

# The fuzzer writes what it finds into a scratch corpus seeded from the checked-in one and
# from the golden scripts, so the tree stays as it is; a crash leaves its input in
# $build/fuzz-artifacts and fails the run.
corpus="$(mktemp -d "${TMPDIR:-/tmp}/tarlic-fuzz-XXXXXX")"
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/corpus/reader/* "$corpus"/
for script in tests/golden/cases/*/script.txt; do
  cp "$script" "$corpus/golden-$(basename "$(dirname "$script")")"
done
mkdir -p "$build/fuzz-artifacts"
"$build/tests/fuzz/reader_fuzz" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" "$corpus"
