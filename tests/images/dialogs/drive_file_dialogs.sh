#!/usr/bin/env bash
# Runs file_dialogs in a folder of its own under a window manager and answers
# each dialog as a user: a path typed into the location field, Return on the
# proposed name, a folder typed, Escape; compares the output with the folder
# written as DIR.
#   drive_file_dialogs.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
dir=$(mktemp -d)
out=$(mktemp)
openbox --sm-disable > /dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; rm -rf "$dir" "$out"' EXIT
touch "$dir/picked.txt"
mkdir "$dir/folder"
(cd "$dir" && exec $emulator "$program") > "$out" 2>&1 &
pid=$!
fail() { echo "$1" >&2; cat "$out" >&2; kill "$pid" 2>/dev/null; exit 1; }
await() {
  for _ in $(seq 600); do grep -qxF -- "$1" "$out" && return 0; sleep 0.1; done
  fail "no \"$1\""
}
# The dialog's window, once it shows; the chooser needs a moment to take keys.
chooser() {
  window=""
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --class . 2>/dev/null | tail -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no dialog appeared"
  # Under emulation the chooser takes seconds to fill in.
  sleep 5
}
location() {
  xdotool windowfocus --sync "$window" key ctrl+l
  sleep 2
  xdotool type --delay 80 "$1"
  sleep 2
  xdotool key Return
}
await open
chooser
location "$dir/picked.txt"
await save
sleep 0.5
chooser
xdotool windowfocus --sync "$window" key Return
await folder
sleep 0.5
chooser
location "$dir/folder"
await cancel
sleep 0.5
chooser
xdotool windowfocus --sync "$window" key Escape
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
sed "s|$dir|DIR|g" "$out" | diff -u "$expected" - || fail "output differs"
