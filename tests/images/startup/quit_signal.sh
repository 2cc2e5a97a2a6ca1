#!/usr/bin/env bash
# Starts the application so that it waits where STARTUP_WAIT says (default: in
# the main loop), sends it a quit signal once it is waiting, and checks what it
# reported and that it ended with status 0.
#   quit_signal.sh <program> <emulator or ""> <signal> <expected output>
set -u
source "$(dirname "$0")/../expect_exit.sh"
program=$1 emulator=$2 signal=$3 expected=$4
out=$(mktemp)
trap 'rm -f "$out"' EXIT
STARTUP_WAIT=${STARTUP_WAIT-loop} $emulator "$program" > "$out" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q waiting "$out" && break
  sleep 0.1
done
# Long enough for the loop to be waiting in GTK when the signal lands.
sleep 1
kill -"$signal" "$pid"
expect_exit "$pid" "$expected" "$out" 0
