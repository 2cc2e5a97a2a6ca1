#!/usr/bin/env bash
# Runs two processes of the image contending for one Mutex and checks what each reported.
#   mutex_peers.sh <program> <emulator or "">
set -u
program=$1 emulator=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
MUTEX_DIR=$dir MUTEX_ROLE=holder $emulator "$program" > "$dir/holder.out" 2>&1 &
holder=$!
MUTEX_DIR=$dir MUTEX_ROLE=contender $emulator "$program" > "$dir/contender.out" 2>&1
contender=$?
wait "$holder"
status=$?
cat "$dir/holder.out" "$dir/contender.out"
expected='holder entered
contender TryEnter while held: 0
contender entered after the holder left: yes'
[ "$(cat "$dir/holder.out" "$dir/contender.out")" = "$expected" ] || { echo "unexpected output" >&2; exit 1; }
[ "$status" -eq 0 ] && [ "$contender" -eq 0 ] || { echo "exit status $status/$contender" >&2; exit 1; }
[ ! -e /tmp/vqhost-peer-x ] || { echo "the lock file was left behind" >&2; exit 1; }
