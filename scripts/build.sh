#!/usr/bin/env bash
# Configures and builds the named configurations (default: both) under $VQ_BUILD_ROOT (build).
#   i386    the product: host, libraries and tests for i386, run under qemu-i386 where needed
#   native  the portable libraries and their tests for x86-64 with ASan and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(native i386)
# nproc counts the cores this process may use (taskset included); the native
# configuration's fuzz sub-build takes its job count from VQ_JOBS too.
export VQ_JOBS=${VQ_JOBS:-$(nproc)}
jobs=$VQ_JOBS
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vq-ccache}
# Paths relative to the checkout, so every clone and worktree shares the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
root=${VQ_BUILD_ROOT:-build}
for c in "${configs[@]}"; do
  case $c in
    i386)   args=(-DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux.cmake) ;;
    native) args=(-DVQ_SANITIZE=ON) ;;
    *) echo "unknown configuration: $c" >&2; exit 2 ;;
  esac
  if [ ! -f "$root/$c/build.ninja" ]; then
    cmake -S . -B "$root/$c" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}"
  fi
  cmake --build "$root/$c" -j "$jobs"
done
