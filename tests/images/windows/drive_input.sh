#!/usr/bin/env bash
# Drives window_input as a user: waits for its window, then moves, clicks,
# types, resizes and quits it with xdotool, each step once the application has
# printed the line the previous step leads to; compares the whole output.
#   drive_input.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
$emulator "$program" > "$out" 2>&1 &
pid=$!
# A hand moves the pointer through points on the way: the window hears of the
# motion that ends a move even when it drops a first event after the last it
# handled.
move() {
  xdotool mousemove --window "$window" $(( $1 - 2 )) $(( $2 - 2 ))
  xdotool mousemove --window "$window" "$1" "$2"
}
fail() { echo "$1" >&2; cat "$out" >&2; kill "$pid" 2>/dev/null; exit 1; }
# Waits until the output has the line.
await() {
  for _ in $(seq 600); do grep -qF -- "$1" "$out" && return 0; sleep 0.1; done
  fail "no \"$1\""
}
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Input$' | head -1)
[ -n "$window" ] || fail "no window appeared"
move 20 20
await "MouseEnter A"
move 60 60
await "MouseEnter B"
move 230 180
xdotool mousedown 1
await "window MouseDown"
xdotool mousemove --window "$window" 240 185
await "window MouseDrag"
xdotool mouseup 1
await "window MouseUp"
# é goes on a spare key of the map first, as a user adds a key with a keymap
# tool: xdotool then presses a key the map holds, instead of remapping a key
# while it types, which a busy application may only see after the mapping is
# undone.
spare=$(xmodmap -pke | awk 'NF == 3 { code = $2 } END { print code }')
[ -n "$spare" ] || fail "no spare key code"
xmodmap -e "keycode $spare = eacute"
# The key once the window has the focus: the application hears of the focus and
# of the new key map before the key, in the order the server sent them.
xdotool windowfocus --sync "$window"
xdotool key eacute
await "window KeyDown: C3 A9"
xdotool windowsize --sync "$window" 400 200
await "window Resized"
xdotool key q
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
