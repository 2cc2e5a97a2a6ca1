#!/usr/bin/env bash
# Drives toggle_buttons as a user: clicks, Space and Alt+K on check boxes, a
# click a MouseDown handler takes, clicks on radio buttons in a group box,
# outside it and on two panel indexes, an arrow key and Tab in a group, and
# Alt+L for a static text; each step once the application has printed the
# line the previous one leads to; compares the output without focus lines,
# then checks where Tab went.
#   drive_toggle_buttons.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
source "$(dirname "$0")/drive_common.sh"
keys() {
  xdotool windowfocus --sync "$window"
  xdotool key --window "$window" "$@"
}
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Toggles$' | head -1)
[ -n "$window" ] || fail "no window appeared"
click 40 32
await "checked receiver"
keys space
await "unchecked receiver"
keys alt+k
await "Action K 1"
click 40 112
await "MouseUp B"
click 230 47
await "Action R1 1"
click 40 162
await "Action S1 1"
click 230 77
await "Action R2 1"
keys Down
await "Action R3 1"
# From R3 (focused and selected) Tab passes R1 and R2 and the unselected S2 and
# stops at S1, the selected button of the next group.
keys Tab
for _ in $(seq 100); do
  sed -n '/^Action R3 1$/,$p' "$out" | grep -q '^GotFocus S1$' && break
  sleep 0.1
done
click 220 172
await "Action P1 1"
click 220 202
await "Action P2 1"
keys alt+l
await "AcceleratorKey L"
click 290 262
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
# Tab from R3 went to S1 without stopping at a button that is not selected.
sed -n '/^Action R3 1$/,$p' "$out" | grep '^GotFocus' | grep -v '^GotFocus R3$' | head -1 | grep -qx 'GotFocus S1' ||
  fail "Tab stopped elsewhere first"
grep -v '^GotFocus' "$out" | diff -u "$expected" - || fail "output differs"
