#!/usr/bin/env bash
# Drives popup_menus as a user: a row of P chosen with the mouse, then with the
# Up key; a click into the combo box C and "green" typed into it; Tab to the
# next combo box and Shift+Tab back (focus by keyboard selects the whole text); a paste of what xclip offers; "!" closes
# the window. Each step once the application has printed the line the previous
# one leads to; compares the whole output. With "older" as the fourth argument
# the newer GTK combo box functions are hidden, so every pane is a GtkCombo.
#   drive_popup_menus.sh <program> <emulator or ""> <expected output> <newer|older>
set -u
program=$1 emulator=$2 expected=$3 kind=$4
[ "$kind" = older ] && export VQ_TEST_HIDDEN_GTK_FUNCTIONS=gtk_combo_box_
source "$(dirname "$0")/drive_common.sh"
keys() {
  xdotool windowfocus --sync "$window"
  for k in "$@"; do xdotool key --window "$window" "$k"; done
}
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Popups$' | head -1)
[ -n "$window" ] || fail "no window appeared"
# The newer popup opens its menu over itself, rows 25 pixels apart; the older
# one drops its list below the field from its arrow button, rows 21 apart.
if [ "$kind" = older ]; then
  click 157 33
  sleep 1
  click 60 102
else
  click 95 34
  sleep 1
  click 60 84
fi
await "Change P 2 Gamma"
keys Up
await "Change P 1 Beta"
click 60 114
await "GotFocus C"
keys g r e e n
await "Change C 1 green"
# Tab is GTK's inside a combo box: the newer one's arrow button takes the
# focus between the two entries, the older one's does not.
tabs=1
[ "$kind" = older ] || tabs=2
for _ in $(seq $tabs); do keys Tab; done
await "GotFocus T"
for _ in $(seq $tabs); do keys shift+Tab; done
await "GotFocus C 0 5"
offer_clipboard Blue
keys ctrl+v
await "Change C 2 Blue"
keys exclam
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
