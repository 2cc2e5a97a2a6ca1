#!/usr/bin/env bash
# Runs an image on the X server it is given (DISPLAY) with a window manager
# (openbox) on it, so that full screen, maximizing and transient windows reach a real one;
# compares the whole output.
#   with_window_manager.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
out=$(mktemp)
openbox --sm-disable > /dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; rm -f "$out"' EXIT
# Until the manager has started: one that has only announced itself may leave
# the program's first window unmanaged.
python3 "$(dirname "$0")/../window_manager_ready.py" || exit 1
$emulator "$program" > "$out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status" >&2; cat "$out" >&2; exit 1; }
diff -u "$expected" "$out"
