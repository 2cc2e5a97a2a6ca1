#!/bin/bash
# Runs the file-limit image (file_limit.c) under a file size limit of 1 MB
# (ulimit -f counts 1024-byte blocks) and compares its standard output with the
# expected one. The host must end by itself with status 0: a host ended by
# SIGXFSZ exits with 153 here (128 + 25).
#   file_limit.sh EXPECTED PROGRAM [RUNNER...]
expected=$1
program=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(ulimit -f 1024 && exec "$@" "$program") > "$work/out" 2> "$work/err"
status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: exit status $status (153: ended by SIGXFSZ)"
  cat "$work/out" "$work/err"
  exit 1
fi
if ! diff -u "$expected" "$work/out"; then
  echo "FAIL: standard output differs from $expected"
  cat "$work/err"
  exit 1
fi
echo "the host under a file size limit: passed"
