#!/usr/bin/env bash
# Runs window_mends under a window manager (openbox) and answers its message
# box with Space once it is on the screen; compares the whole output.
#   drive_window_mends.sh <program> <emulator or ""> <expected output>
# Every wait is bounded: a dialog that never comes or never takes the key
# fails the test, and the program is killed.
set -u
program=$1 emulator=$2 expected=$3
out=$(mktemp)
openbox --sm-disable > /dev/null 2>&1 &
wm=$!
pid=
trap 'kill "$wm" 2>/dev/null; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -f "$out"' EXIT
# Until the manager has started: one that has only announced itself may leave
# the program's first window unmanaged.
python3 "$(dirname "$0")/../window_manager_ready.py" || exit 1
$emulator "$program" > "$out" 2>&1 &
pid=$!
fail() { echo "$1" >&2; cat "$out" >&2; exit 1; }
for _ in $(seq 600); do grep -qxF asking "$out" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
grep -qxF asking "$out" || fail "the program never asked"
dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^Mends dialog$' | head -1)
[ -n "$dialog" ] || fail "no dialog appeared"
# Space once the dialog has the focus: the window manager's activation, or every
# other try the focus given directly; a dialog already answered ends the tries.
for try in $(seq 8); do
  focus=windowactivate
  [ $((try % 2)) -eq 0 ] && focus=windowfocus
  sleep 0.3
  timeout 8 xdotool $focus --sync "$dialog" key --clearmodifiers space 2>/dev/null && break
  grep -q "MsgBox answered" "$out" && break
done
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
