#!/usr/bin/env bash
# Configures and builds the named configurations (default: both) under $VQ_BUILD_ROOT (build):
# everything, or only the targets named in $VQ_BUILD_TARGETS and what they need.
#   i386    the product: host, libraries and tests for i386, run under qemu-i386 where needed
#   native  the portable libraries, their tests and the fuzz targets for x86-64 with
#           ASan and UBSan, built with clang (the fuzz targets need its libFuzzer)
set -euo pipefail
cd "$(dirname "$0")/.."
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(native i386)
# nproc counts the cores this process may use (taskset included); a native
# configuration built with another compiler than clang takes the job count of
# its fuzz sub-build from VQ_JOBS too.
export VQ_JOBS=${VQ_JOBS:-$(nproc)}
jobs=$VQ_JOBS
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/vq-ccache}
# Paths relative to the checkout, so every clone and worktree shares the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
root=${VQ_BUILD_ROOT:-build}
for c in "${configs[@]}"; do
  case $c in
    i386)   args=(-DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux.cmake) ;;
    native) args=(-DVQ_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    *) echo "unknown configuration: $c" >&2; exit 2 ;;
  esac
  # VQ_CMAKE_ARGS: more cache settings, applied to a configured folder too.
  if [ ! -f "$root/$c/build.ninja" ] || [ -n "${VQ_CMAKE_ARGS:-}" ]; then
    cmake -S . -B "$root/$c" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" ${VQ_CMAKE_ARGS:-}
  fi
  cmake --build "$root/$c" -j "$jobs" ${VQ_BUILD_TARGETS:+--target $VQ_BUILD_TARGETS}
done
