#!/usr/bin/env bash
# Drives data_control as a user once it has shown its window: a click on
# "next" that the MoveNext event takes, one that moves, a press on "previous"
# released outside it (no move), a click on "first", a click on "next" of a bar
# without a record set (nothing), the mouse over "next", over "last" and off the
# bar (the image reports which button draws hovered), then the quit box;
# compares the output.
#   drive_data_control.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
source "$(dirname "$0")/../controls/drive_common.sh"
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Data$' | head -1)
[ -n "$window" ] || fail "no window appeared"
click 275 215
await "N: MoveNext taken"
click 275 215
await "N: Reposition 2"
xdotool mousemove --window "$window" 65 215 mousedown 1
sleep 0.3
xdotool mousemove --window "$window" 150 215
sleep 0.3
xdotool mouseup 1
click 35 215
await "N: Reposition 1"
click 90 35
await "hover: none"
# Two motions each time: the first one into a widget only enters it.
glide() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.2
  xdotool mousemove --window "$window" $(($1 + 3)) "$2"
}
glide 272 215
await "hover: next"
glide 302 215
await "hover: last"
glide 200 330
for _ in $(seq 100); do [ "$(grep -c '^hover: none' "$out")" -ge 2 ] && break; sleep 0.1; done
click 380 362
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
