#!/usr/bin/env bash
# Runs file_dialogs in a folder of its own, with a home of its own, under a
# window manager and answers each dialog as a user once the program has said
# which comes: a path typed into the open dialog's location field, the proposed
# name kept in the home folder, a path typed as the name to save under, a folder
# typed into the location field, Escape. Compares the answers with the folder
# written as DIR and the home as HOME.
#   drive_file_dialogs.sh <program> <emulator or ""> <expected output>
# Every wait is bounded: a dialog that does not take the answer makes the test
# fail, and the program is killed.
set -u
program=$1 emulator=$2 expected=$3
dir=$(mktemp -d) home=$(mktemp -d) out=$(mktemp) err=$(mktemp)
openbox --sm-disable > /dev/null 2>&1 &
wm=$!
pid=
trap 'kill "$wm" 2>/dev/null; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$dir" "$home" "$out" "$err"' EXIT
# Until the manager has started: one that has only announced itself may leave
# the program's first window unmanaged.
python3 "$(dirname "$0")/../window_manager_ready.py" || exit 1
touch "$dir/picked.txt"
mkdir "$dir/folder" "$home/.local" "$home/.local/share"
(cd "$dir" && HOME=$home exec $emulator "$program") > "$out" 2> "$err" &
pid=$!
fail() {
  echo "$1" >&2
  cat "$out" "$err" >&2
  exit 1
}
# Waits until the output has the line.
await() {
  for _ in $(seq 600); do grep -qxF -- "$1" "$out" && return 0; sleep 0.1; done
  fail "no \"$1\""
}
# Presses the keys in the window once the window manager has made it active
# (every other try gives it the focus directly).
press() {
  local window=$1 focus
  shift
  for try in $(seq 8); do
    focus=windowactivate
    [ $((try % 2)) -eq 0 ] && focus=windowfocus
    timeout 8 xdotool $focus --sync "$window" key --clearmodifiers "$@" 2>/dev/null && return 0
    sleep 0.3
  done
  fail "could not press $* in window $window"
}
previous=none
# answer <what> <keys> [<text>]: in the dialog that comes after <what> was
# said, presses the keys, then types the text and presses Return, until the
# program prints its answer. The first keys go home (Alt+Home): the chooser
# starts in its list of recent files, where the first letters typed into the
# location field are lost while it changes to a folder. Should they be lost
# all the same, an error dialog the typed path led to is closed and the whole
# text is typed again over the field's text.
answer() {
  local what=$1 keys=$2 text=${3:-} window= attempt
  await "$what"
  for _ in $(seq 600); do
    # A titled window: pop-ups of the program (such as a completion list) have no title.
    window=$(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | grep -vx "$previous" | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no dialog for \"$what\" appeared"
  previous=$window
  for attempt in 1 2 3; do
    [ "$attempt" -gt 1 ] && echo "again: $what" >&2
    press "$window" $keys
    if [ -n "$text" ]; then
      xdotool type --delay 40 "$text"
      xdotool key Return
    fi
    for _ in $(seq 300); do grep -qF -- "$what: " "$out" && return 0; sleep 0.1; done
    for other in $(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null | grep -vx "$window"); do
      press "$other" Return
    done
    [ -n "$text" ] && keys=ctrl+a
  done
  fail "the dialog for \"$what\" did not answer"
}
answer open "alt+Home ctrl+l" "$dir/picked.txt"
answer "save as proposed" "alt+Home Return"
answer "save as typed" "alt+Home ctrl+a" "$dir/typed.txt"
answer folder "alt+Home ctrl+l" "$dir/folder"
answer cancel Escape
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
sed "s|$dir|DIR|g; s|$home|HOME|g" "$out" | diff -u "$expected" - || fail "output differs"
[ -e "$dir/typed.txt" ] && fail "the save dialog wrote a file"
exit 0
