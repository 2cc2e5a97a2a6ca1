#!/usr/bin/env bash
# Builds and runs every benchmark in the product configuration; prints ratios
# against their baselines. Benchmarks never fail.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh i386
# The drawing benchmarks need an X server: one of their own when none is set.
xserver=()
[ -n "${DISPLAY:-}" ] || xserver=(xvfb-run -a -s "-screen 0 1024x768x24")
for b in build/i386/bench/*_bench; do
  echo "== $b"
  "${xserver[@]}" build/i386/run "$b" "$@" || true
done
