#!/usr/bin/env bash
# Drives the plug-in controls application as a user: a click on A (its
# behaviour answers false: no drag or release follows), a press on B dragged
# and released (answered true), Tab twice, the keys k, j and m, then a click on
# W, whose behaviour closes the window. Drags are counted apart (their number
# follows the pointer's motion events); the rest of the output is compared.
#   drive_controls.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
HOME=$(mktemp -d) $emulator "$program" > "$out" 2>&1 &
pid=$!
fail() { echo "$1" >&2; cat "$out" >&2; kill "$pid" 2>/dev/null; exit 1; }
# Waits until the output has the line (at least $2 times).
await() {
  for _ in $(seq 600); do [ "$(grep -cF -- "$1" "$out")" -ge "${2:-1}" ] && return 0; sleep 0.1; done
  fail "no \"$1\""
}
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Plugin Controls$' | head -1)
[ -n "$window" ] || fail "no window appeared"
xdotool mousemove --window "$window" 30 30 click 1
await "A: mouse down 20,20"
xdotool mousemove --window "$window" 30 120 mousedown 1
await "B: mouse down 20,20"
xdotool mousemove --window "$window" 40 125
xdotool mousemove --window "$window" 50 130 mouseup 1
await "B: mouse up 40,30"
xdotool windowfocus --sync "$window"
# A lost the focus it had at the start when it was disabled; Tab gives it back, then to B.
xdotool key --window "$window" Tab
await "A: got focus" 2
xdotool key --window "$window" Tab
await "B: got focus"
xdotool key --window "$window" k
await "KeyDown"
xdotool key --window "$window" j
await "key j"
xdotool key --window "$window" m
await "menu pass"
xdotool mousemove --window "$window" 170 30 click 1
await quit
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "B: mouse drag" "$out" || fail "no drag reached B"
grep -v "mouse drag" "$out" | diff -u "$expected" - || fail "output differs"
