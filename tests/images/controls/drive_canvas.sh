#!/usr/bin/env bash
# Drives canvas as a user: Tab on a canvas that leaves tabs to the window and
# on one that accepts them, a click on the canvas with a MouseDown handler, a
# click on the canvas without one over a push button (whose Action gives the
# keys back to the second canvas), then q, which closes the window from that
# canvas's KeyDown; compares the whole output.
#   drive_canvas.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
source "$(dirname "$0")/drive_common.sh"
keys() {
  xdotool windowfocus --sync "$window"
  xdotool key --window "$window" "$@"
}
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Canvases$' | head -1)
[ -n "$window" ] || fail "no window appeared"
keys Tab
await "GotFocus K2"
keys Tab
await "KeyDown K2 9"
click 50 50
await "MouseUp Art"
click 40 210
await "Action Behind"
keys q
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
