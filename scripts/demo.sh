#!/usr/bin/env bash
# Sets up the machine, builds the host and the bundled demo application (only
# what they need: none of the tests or benchmarks) and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
VQ_BUILD_TARGETS=demo_image scripts/build.sh i386
build=${VQ_BUILD_ROOT:-build}/i386
exec "$build/run" "$build/examples/demo/demo" "$@"
