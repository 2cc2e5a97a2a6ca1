#!/usr/bin/env bash
# Drives toolbar as a user: clicks on the first button, the toggle button and
# (with tool items) an entry of the drop-down's menu; the first button again
# (the program then renames the drop-down and removes two items); the entry of
# the renamed drop-down's menu and the last button, which the flexible space
# put at the right end; the first button a third time closes the window. With
# "older" as the fourth argument the tool-item functions are hidden: every
# item is then a push button beside the others. Each step once the
# application has printed the line the previous one leads to; compares the
# whole output.
#   drive_toolbar.sh <program> <emulator or ""> <expected output> <newer|older>
set -u
program=$1 emulator=$2 expected=$3 kind=$4
[ "$kind" = older ] &&
  export VQ_TEST_HIDDEN_GTK_FUNCTIONS=gtk_tool_,gtk_toggle_tool_,gtk_separator_tool_,gtk_menu_tool_
source "$(dirname "$0")/drive_common.sh"
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tools$' | head -1)
[ -n "$window" ] || fail "no window appeared"
# The toolbar lies along the window's top, 30 pixels high.
if [ "$kind" = older ]; then
  click 30 14
  await "Action &One pushed 0"
  click 86 14
  await "Action Two pushed 1"
  click 144 14
  await "Action Colour pushed 0"
  click 30 14
  await "items:"
else
  click 25 14
  await "Action &One pushed 0"
  click 75 14
  await "Action Two pushed 0"
  click 170 14
  sleep 1
  click 142 62
  await "DropDownMenuAction Colour Blue"
  click 25 14
  await "items:"
  click 108 14
  sleep 1
  click 82 62
  await "DropDownMenuAction Paint Blue"
  click 392 14
  await "Action Three pushed 0"
fi
click 25 14
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
