#!/usr/bin/env bash
# Drives push_button as a user: clicks, a press released outside, keys to the
# focused, default, cancel and mnemonic buttons, each step once the application
# has printed the line the previous one leads to; compares the whole output.
#   drive_push_button.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
source "$(dirname "$0")/drive_common.sh"
keys() {
  xdotool windowfocus --sync "$window"
  xdotool key --window "$window" "$@"
}
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Buttons$' | head -1)
[ -n "$window" ] || fail "no window appeared"
click 60 35
await "Action C #2"
keys space
await "Action C #3"
# Pressed on C, released outside it: nothing.
xdotool mousemove --window "$window" 60 35 mousedown 1
xdotool mousemove --window "$window" 380 230 mouseup 1
# M's MouseDown answers True: released elsewhere, it gets MouseUp there, at button coordinates.
xdotool mousemove --window "$window" 30 75 mousedown 1
await "MouseDown M"
xdotool mousemove --window "$window" 60 85 mouseup 1
await "MouseUp M"
keys Return
await "Action D1"
keys Escape
await "Action X"
keys alt+a
await "Action S"
click 300 185
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
