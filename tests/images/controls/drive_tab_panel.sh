#!/usr/bin/env bash
# Drives tab_panel as a user: a click on the second tab, then Ctrl+Page Down on
# the notebook, which has the focus after the click; compares the whole output.
#   drive_tab_panel.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
source "$(dirname "$0")/drive_common.sh"
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tabs$' | head -1)
[ -n "$window" ] || fail "no window appeared"
x=$(sed -n 's/^second tab at \([0-9]*\)$/\1/p' "$out")
click "$x" 30
await "Change: Value 1"
xdotool windowfocus --sync "$window"
xdotool key --window "$window" ctrl+Next
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
