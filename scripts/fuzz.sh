#!/usr/bin/env bash
# Runs a fuzz target (VQ_FUZZ_TARGET: image_reader by default, or another of
# cmake/FuzzTargets.cmake) for as long as asked:
#   scripts/fuzz.sh [seconds (default 600)] [more libFuzzer options...]
# Builds the native configuration first unless VQ_FUZZER names a built fuzzer.
# New inputs are kept in <build root>/fuzz-corpus (VQ_FUZZ_KEEP=0: thrown away);
# a crashing input is written to <build root>/fuzz-artifacts and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
root=${VQ_BUILD_ROOT:-$PWD/build}
target=${VQ_FUZZ_TARGET:-image_reader}
fuzzer=${VQ_FUZZER:-}
if [ -z "$fuzzer" ]; then
  scripts/build.sh native
  fuzzer=$root/native/fuzz/fuzz/${target}_fuzzer
fi
seeds=$PWD/fuzz/corpus/$target
if [ "${VQ_FUZZ_KEEP:-1}" = 0 ]; then
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
else
  corpus=$root/fuzz-corpus/$target
  mkdir -p "$corpus"
fi
artifacts=$root/fuzz-artifacts
mkdir -p "$artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$@" "$corpus" "$seeds"
