#!/usr/bin/env bash
# Builds and runs every benchmark in the product configuration; prints ratios
# against their baselines. A ratio over its target fails nothing; a program that
# fails (a declared pair that gave no figure among them) is named at the end,
# and the command then exits with 1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh i386
# The drawing benchmarks need an X server: one of their own when none is set.
xserver=()
[ -n "${DISPLAY:-}" ] || xserver=(xvfb-run -a -s "-screen 0 1024x768x24")
failed=()
for b in build/i386/bench/*_bench; do
  echo "== $b"
  "${xserver[@]}" build/i386/run "$b" "$@" || failed+=("$b")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "== failed: ${failed[*]}" >&2
  exit 1
fi
