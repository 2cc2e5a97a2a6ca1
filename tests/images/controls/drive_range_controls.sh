#!/usr/bin/env bash
# Drives range_controls as a user: drags the thumbs of live and not-live scroll
# bars and sliders in both orientations, turns the wheel over them, types arrow
# and Page keys to a focused slider, drags over a control whose MouseDown takes
# the mouse, and tabs past a scroll bar that refuses the focus; each step once
# the application has printed what the previous one leads to.
#   drive_range_controls.sh <program> <emulator or "">
set -u
program=$1 emulator=$2
source "$(dirname "$0")/drive_common.sh"
count() { grep -c -- "^$1\$" "$out"; }
# The number of ValueChanged lines of the control, and its last reported value.
changes() { grep -c "^ValueChanged $1 " "$out"; }
last() { grep "^ValueChanged $1 " "$out" | tail -1 | awk '{print $3}'; }
expect() { [ "$1" = "$2" ] || fail "$3: $1, expected $2"; }
# Waits until the control reported more than the given number of changes.
await_change() {
  for _ in $(seq 300); do [ "$(changes "$1")" -gt "$2" ] && return 0; sleep 0.1; done
  fail "no ValueChanged of $1"
}
# Presses at the first point, moves in steps to the second (a motion event
# each), and releases there.
drag() {
  local x=$1 y=$2 tx=$3 ty=$4 steps=8
  xdotool mousemove --window "$window" "$x" "$y" mousedown 1
  sleep 0.2
  for i in $(seq 1 $steps); do
    xdotool mousemove --window "$window" $((x + (tx - x) * i / steps)) $((y + (ty - y) * i / steps))
    sleep 0.1
  done
}
release() { xdotool mouseup 1; }
keys() {
  xdotool windowfocus --sync "$window"
  xdotool key --window "$window" "$@"
}

await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Ranges$' | head -1)
[ -n "$window" ] || fail "no window appeared"
# Nothing fired while the panes took their values; A's handler assigned 10 quietly.
expect "$(changes D)" 0 "ValueChanged of D at creation"
expect "$(grep -c '^ValueChanged A ' "$out")" 1 "ValueChanged of A"
grep -qx "D shown 200..300 at 250" "$out" || fail "D's designer values"
grep -qx "A reads 10" "$out" || fail "A's value after its handler"

# Live scrolling: a change per movement of the thumb, in both orientations.
drag 45 28 230 28; release
await_change H 2
drag 452 36 452 120; release
await_change VS 2
# Keys to the slider the drag focused: one change each, by the line and the page step.
sleep 0.5
n=$(changes VS) before=$(last VS)
keys Down
await_change VS "$n"
expect "$(last VS)" $((before + 2)) "VS after Down"
keys Page_Up
await_change VS $((n + 1))
expect "$(last VS)" $((before - 8)) "VS after Page Up"
sleep 0.5
expect "$(changes VS)" $((n + 2)) "VS changes for two keys"
# Without: nothing while dragging, one change at the release.
drag 35 72 230 72
sleep 1
expect "$(changes HS)" 0 "HS changes while dragging"
release
await_change HS 0
drag 488 45 488 150
sleep 1
expect "$(changes V)" 0 "V changes while dragging"
release
await_change V 0
sleep 1
expect "$(changes HS)" 1 "HS changes at release"
expect "$(changes V)" 1 "V changes at release"

# The wheel (three units a notch, vertical) moves the vertical controls by
# their wheel step: the line step, 1 for V and 2 for VS.
before=$(last V) n=$(changes V)
xdotool mousemove --window "$window" 488 120 click 5
await_change V "$n"
expect "$(last V)" $((before + 3)) "V after a wheel notch down"
before=$(last VS) n=$(changes VS)
xdotool mousemove --window "$window" 452 150 click 4
await_change VS "$n"
expect "$(last VS)" $((before - 6)) "VS after a wheel notch up"

# M's MouseDown answers True: the thumb stays, the pane tracks the mouse.
drag 60 168 120 175
await "MouseDrag M"
release
await "MouseUp M"
grep -q "^MouseDown M 40,8$" "$out" || fail "M's MouseDown at control coordinates"
grep -q "^MouseUp M 100,15$" "$out" || fail "M's MouseUp at control coordinates"

# Tab from N1 goes past N2, which does not accept the focus.
drag 40 208 40 208; release
await "GotFocus N1"
keys Tab
await "GotFocus N3"
expect "$(count 'GotFocus N2')" 0 "GotFocus of N2"

xdotool mousemove --window "$window" 400 298 click 1
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
expect "$(changes M)" 0 "ValueChanged of M"
grep -qx "M value 0" "$out" || fail "M's thumb moved"
grep -qx "instance sizes 152 152" "$out" || fail "instance sizes"
