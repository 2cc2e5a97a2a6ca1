#!/bin/sh
# Compiler launcher of the i386 configuration's test programs: compiles a test
# unit with clang++ instead of the configured g++, with the same arguments
# (-m32 included, so the same libstdc++ headers and ABI). A unit whose source
# name holds "_i386_" (an i386-only test, or a unity unit of them) stays the
# configured compiler's, without the test programs' precompiled header, which
# clang++ makes (g++ would find it unreadable and parse the header instead).
#   clang-test-units.sh CCACHE|- CLANG++ CONFIGURED-COMPILER ARGUMENTS...
ccache=$1
clang=$2
compiler=$3
shift 3
source=
output=
header=
previous=
for argument in "$@"; do
  [ "$previous" = -c ] && source=$argument
  [ "$previous" = -o ] && output=$argument
  [ "$previous $argument" = "-x c++-header" ] && header=yes
  previous=$argument
done
case ${source##*/} in
  *_i386_*)
    clang=$compiler
    # Drop "-include .../cmake_pch.hxx" and -Winvalid-pch.
    count=$#
    while [ "$count" -gt 0 ]; do
      argument=$1
      shift
      count=$((count - 1))
      case $argument in
        -Winvalid-pch) continue ;;
        -include)
          case $1 in
            */cmake_pch.hxx) shift; count=$((count - 1)); continue ;;
          esac ;;
      esac
      set -- "$@" "$argument"
    done ;;
esac
# A precompiled header being made: clang++ would take an earlier one beside it
# for the header it includes. Templates the header instantiates are then
# instantiated in it once, not again in each unit.
if [ -n "$header" ] && [ "$clang" != "$compiler" ]; then
  [ -n "$output" ] && rm -f "$output"
  set -- "$@" -fpch-instantiate-templates
fi
if [ "$ccache" = - ]; then
  exec "$clang" "$@"
fi
exec "$ccache" "$clang" "$@"
