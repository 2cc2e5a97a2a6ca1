#!/usr/bin/env bash
# Answers printing_dialog's four print dialogs as a user, under a window manager
# (openbox, whose Alt+F4 is the close box): Print, Print, Cancel and the close
# box, each once the application has said which dialog comes; compares the
# whole output.
#   press_dialog.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
out=$(mktemp)
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
trap 'rm -f "$out"; kill "$manager" 2>/dev/null' EXIT
# Until the manager has started: one that has only announced itself may leave
# the program's first window unmanaged.
python3 "$(dirname "$0")/../window_manager_ready.py" || exit 1
$emulator "$program" > "$out" 2>&1 &
pid=$!
fail() { echo "$1" >&2; cat "$out" >&2; kill "$pid" 2>/dev/null; exit 1; }
await() {
  for _ in $(seq 600); do grep -qF -- "$1" "$out" && return 0; sleep 0.1; done
  fail "no \"$1\""
}
previous=
# Waits for a print dialog other than the last one answered and presses the keys
# until the application says the dialog is done (a key sent before the window
# manager has given the dialog the focus is lost).
answer() {
  local window= keys=$1 done=$2
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name '^Print Dialog$' 2>/dev/null | grep -vx "${previous:-none}" | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no print dialog appeared"
  previous=$window
  for _ in $(seq 10); do
    xdotool windowactivate --sync "$window" 2>/dev/null
    sleep 0.3
    xdotool key --clearmodifiers "$keys"
    for _ in $(seq 50); do grep -qF -- "$done" "$out" && return 0; sleep 0.1; done
  done
  fail "no \"$done\""
}
await "dialog 1"
answer alt+p "done 1"
await "dialog 2"
answer alt+p "done 2"
await "dialog 3"
answer alt+c "done 3"
await "dialog 4"
answer alt+F4 "done 4"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
