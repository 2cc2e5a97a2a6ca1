#!/usr/bin/env bash
# Drives window_drops as a user: presses in its window and drags across the
# window, into the embedded container and back, releasing over the window;
# then has the project's GTK peer drag a file onto the window and text onto the
# container. Each step waits for the line the previous one leads to; the
# whole output is compared at the end.
#   drive_drops.sh <program> <emulator or ""> <peer program> <expected output>
set -u
program=$1 emulator=$2 peer=$3 expected=$4
out=$(mktemp) peerout=$(mktemp)
peerpid=
trap 'rm -f "$out" "$peerout"; [ -n "$peerpid" ] && kill "$peerpid" 2>/dev/null' EXIT
$emulator "$program" > "$out" 2>&1 &
pid=$!
fail() { echo "$1" >&2; cat "$out" >&2; kill "$pid" 2>/dev/null; exit 1; }
# Waits until the output has the line.
await() {
  for _ in $(seq 600); do grep -qF -- "$1" "$out" && return 0; sleep 0.1; done
  fail "no \"$1\""
}
# Moves the pointer to a point of the window's content and waits for the line.
move() {
  xdotool mousemove --window "$window" "$1" "$2"
  await "$3"
}
# Waits until the peer has said that many lines beginning with the words.
peer_said() {
  for _ in $(seq 600); do [ "$(grep -c "^$1" "$peerout")" -ge "$2" ] && return 0; sleep 0.1; done
  return 1
}
# The peer drags the data under the target from its own window onto the point
# of the window; waits for the line of the drop.
drop_from_peer() {
  : > "$peerout"
  $emulator "$peer" drag-source "$1" "$2" > "$peerout" &
  peerpid=$!
  for _ in $(seq 600); do grep -q ready "$peerout" && break; sleep 0.1; done
  source=$(timeout 60 xdotool search --sync --onlyvisible --name '^peer source$' | head -1)
  [ -n "$source" ] || fail "no peer window"
  # Press and move past the drag threshold; once the peer's drag has begun, to
  # the point and 3 pixels on, each once the window has answered the one before
  # (the peer says so), then release: a drag that began after the pointer had
  # come to rest, or a release before the window's answer, dropped nothing.
  xdotool mousemove --sync --window "$source" 60 60 mousedown 1 mousemove --window "$source" 70 75
  peer_said drag-begin 1 || fail "the peer's drag did not begin: $(cat "$peerout")"
  local answers
  answers=$(grep -c '^status ' "$peerout")
  xdotool mousemove --window "$window" "$3" "$4"
  peer_said 'status ' $((answers + 1)) || fail "no answer at $3,$4: $(cat "$peerout")"
  xdotool mousemove --window "$window" $(( $3 + 3 )) $(( $4 + 3 ))
  peer_said 'status ' $((answers + 2)) || fail "no answer at $3+3,$4+3: $(cat "$peerout")"
  xdotool mouseup 1
  await "$5"
  kill "$peerpid" 2>/dev/null
  wait "$peerpid" 2>/dev/null
  peerpid=
}
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Drops$' | head -1)
[ -n "$window" ] || fail "no window appeared"
xdotool mousemove --sync --window "$window" 30 30
xdotool mousedown 1
await "window DragOver 30,30"
move 40 35 "window DragOver 30,30"
move 60 190 "shelf DragOver"
move 300 200 "window DragOver 300,200"
xdotool mouseup 1
await "drag returned"
drop_from_peer text/uri-list 'file:///tmp/a%20b' 300 200 "window DropObject file"
drop_from_peer text/plain 'peer text' 60 190 "shelf DropObject"
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
