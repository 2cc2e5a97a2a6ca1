#!/usr/bin/env bash
# Runs a control image that drives itself (no user) with the pinned theme of
# the control images and compares its whole output.
#   run_pinned.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
source "$(dirname "$0")/drive_common.sh"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
