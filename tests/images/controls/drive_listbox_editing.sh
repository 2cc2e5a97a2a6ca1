#!/usr/bin/env bash
# Drives listbox_editing as a user: a click on row 1 (selects, opens no
# editor), a slow second click (opens it), typing and Return, another edit
# left with Escape, one whose CellKeyDown handler keeps Return until Escape,
# the check box of row 0 pressed inside and beside its hot area, then q;
# each step once the application printed the line it leads to; compares the
# whole output.
#   drive_listbox_editing.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
source "$(dirname "$0")/drive_common.sh"
keys() {
  xdotool windowfocus --sync "$window"
  for k in "$@"; do xdotool key --window "$window" "$k"; done
}
# Waits until the output has the line n times.
await_n() {
  for _ in $(seq 600); do [ "$(grep -cF -- "$1" "$out")" -ge "$2" ] && return 0; sleep 0.1; done
  fail "no \"$1\" $2 times"
}
# Row r's middle in the window's content: the list is at (10, 10), rows of 20 pixels.
row_y() { echo $((10 + 1 + 20 * $1 + 10)); }
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Cells$' | head -1)
[ -n "$window" ] || fail "no window appeared"
xdotool windowfocus --sync "$window"
click 40 "$(row_y 1)"
await_n Change 1
sleep 1
click 40 "$(row_y 1)"
await_n 'CellGotFocus 1,0' 1
keys N w Return
await_n 'CellLostFocus 1,0' 1
sleep 1
click 40 "$(row_y 1)"
await_n 'CellGotFocus 1,0' 2
keys z z Escape
await_n 'CellLostFocus 1,0' 2
sleep 1
click 40 "$(row_y 1)"
await_n 'CellGotFocus 1,0' 3
keys k Return
await 'CellKeyDown keeps Return'
keys Escape
await_n 'CellLostFocus 1,0' 3
# Row 0's check box (4 to 20 pixels into column 1, which begins about 129 in),
# then beside it.
click 137 "$(row_y 0)"
await 'CellAction 0,1 checked 1'
click 175 "$(row_y 0)"
await_n Change 8
keys q
await quit
wait "$pid"
diff -u "$expected" "$out" || fail "the output differs"
