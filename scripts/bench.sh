#!/usr/bin/env bash
# Builds and runs every benchmark in the product configuration; prints ratios
# against their baselines. Benchmarks never fail.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh i386
for b in build/i386/bench/*_bench; do
  echo "== $b"
  build/i386/run "$b" "$@" || true
done
