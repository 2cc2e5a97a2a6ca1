#!/usr/bin/env bash
# Drives edit_field as a user: types into the masked field (a wrong key too),
# types a number into the formatted field, selects two characters, leaves it
# and comes back, types a key the KeyDown handler keeps, then q; each step once
# the application has printed the line the previous one leads to; then the
# edit menu: Copy of a selection read back with xclip, Paste of what xclip
# offers, and a password field; compares the whole output.
#   drive_edit_field.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
source "$(dirname "$0")/drive_common.sh"
keys() {
  xdotool windowfocus --sync "$window"
  for k in "$@"; do xdotool key --window "$window" "$k"; done
}
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Fields$' | head -1)
[ -n "$window" ] || fail "no window appeared"
click 100 32
keys 5 5 5
await 'TextChange M Text="555-"'
keys 1 x
await 'ValidationError M'
click 100 72
await 'F got the focus'
keys 1 2 3 4 period 5
await 'TextChange F Text="1234.5"'
keys shift+Left shift+Left
click 100 112
await 'K got the focus, F shows'
keys a x b
await 'TextChange K Text="ab"'
click 100 72
await 'F got the focus: Text="1234.5"'
click 100 112
await 'K got the focus, F shows: Text="1,234.50"'
keys c
await copied
[ "$(xclip -o -selection clipboard)" = "a" ] || fail "the clipboard holds \"$(xclip -o -selection clipboard)\""
offer_clipboard xy
keys p
await 'item 2 chosen'
keys w
await 'item 4 chosen'
keys q
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
