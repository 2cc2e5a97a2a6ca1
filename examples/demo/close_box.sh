#!/usr/bin/env bash
# The demo as a person may end it: its window's close box (Alt+F4 under
# openbox) pressed as soon as the window opens quits the application at once,
# with status 0, its output the first lines of a whole run and then the two
# closing lines.
#   close_box.sh <program> <emulator or ""> <output of a whole run>
set -u
program=$1 emulator=$2 expected=$3
out=$(mktemp) err=$(mktemp)
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'rm -f "$out" "$err"; kill "$manager" 2>/dev/null' EXIT
# Until the manager has started: one that has only announced itself may leave
# the program's first window unmanaged.
python3 "$(dirname "$0")/../../tests/images/window_manager_ready.py" || exit 1
$emulator "$program" > "$out" 2> "$err" &
pid=$!
fail() { echo "$1" >&2; cat "$out" "$err" >&2; kill "$pid" 2>/dev/null; exit 1; }
seen() { grep -qF -- "$1" "$out"; }
for _ in $(seq 600); do seen 'The window "Demo" opened' && break; sleep 0.1; done
seen 'The window "Demo" opened' || fail "the window did not open"
# The line comes when the window is made, which may be before it is mapped.
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Demo$' 2>/dev/null | head -1)
[ -n "$window" ] || fail "no window named Demo"
# A key sent before the manager has given the window the focus is lost: pressed again until it closes.
for _ in $(seq 5); do
  xdotool windowactivate --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers alt+F4
  for _ in $(seq 10); do seen "The window closes." && break 2; sleep 0.1; done
done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
lines=$(($(wc -l < "$out") - 2))
[ "$lines" -lt $(($(wc -l < "$expected") - 2)) ] || fail "the window closed itself before the close box was pressed"
diff -u <(head -n "$lines" "$expected") <(head -n "$lines" "$out") || fail "output differs from a whole run's"
diff -u <(tail -n 2 "$expected") <(tail -n 2 "$out") || fail "the window and the application did not close last"
