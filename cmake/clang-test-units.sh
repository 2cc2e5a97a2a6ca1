#!/bin/sh
# Compiler launcher of the i386 configuration's test programs: compiles a test
# unit with clang++ instead of the configured g++, with the same arguments
# (-m32 included, so the same libstdc++ headers and ABI). A unit whose source
# name holds "_i386_" (an i386-only test, or a unity unit of them) stays the
# configured compiler's.
#   clang-test-units.sh CCACHE|- CLANG++ CONFIGURED-COMPILER ARGUMENTS...
ccache=$1
clang=$2
compiler=$3
shift 3
source=
previous=
for argument in "$@"; do
  [ "$previous" = -c ] && source=$argument
  previous=$argument
done
case ${source##*/} in
  *_i386_*) clang=$compiler ;;
esac
if [ "$ccache" = - ]; then
  exec "$clang" "$@"
fi
exec "$ccache" "$clang" "$@"
