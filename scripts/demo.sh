#!/usr/bin/env bash
# Sets up the machine, builds the host and runs it on the bundled demo application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh i386
exec build/i386/run build/i386/examples/demo/demo "$@"
