#!/usr/bin/env bash
# Builds the libFuzzer targets natively with clang and runs each briefly over its
# seed corpus (VQ_FUZZ_SECONDS each, default 15). New inputs go to a scratch
# folder; the corpus in the project is only read. Fails when a target finds a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
root=${VQ_BUILD_ROOT:-build}
seconds=${VQ_FUZZ_SECONDS:-15}
jobs=${VQ_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vq-ccache}
if [ ! -f "$root/fuzz/build.ninja" ]; then
  cmake -S . -B "$root/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVQ_FUZZ=ON
fi
cmake --build "$root/fuzz" -j "$jobs" --target vq_fuzz_targets
status=0
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  target="$root/fuzz/fuzz/$name"
  [ -x "$target" ] || { echo "fuzz: no target for corpus $name" >&2; status=1; continue; }
  scratch=$(mktemp -d)
  echo "== fuzz $name (${seconds}s)"
  ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/" "$scratch" "$corpus" || status=1
  rm -rf "$scratch"
done
exit $status
