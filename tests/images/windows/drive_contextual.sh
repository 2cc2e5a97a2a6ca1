#!/usr/bin/env bash
# Drives contextual_menus as a user: right clicks on a Label inside the Card
# (twice) and on the Side container's own area, each time choosing an item of
# the menu with the keyboard once the menu is on the screen, then presses q;
# compares the whole output.
#   drive_contextual.sh <program> <emulator or ""> <expected output>
set -u
program=$1 emulator=$2 expected=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
$emulator "$program" > "$out" 2>&1 &
pid=$!
fail() { echo "$1" >&2; cat "$out" >&2; kill "$pid" 2>/dev/null; exit 1; }
# Waits until the output has the line (the given number of times, default once).
await() {
  for _ in $(seq 600); do [ "$(grep -cF -- "$1" "$out")" -ge "${2:-1}" ] && return 0; sleep 0.1; done
  fail "no \"$1\" (${2:-1} times)"
}
# The viewable top-level windows other than the application's window.
others() { xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | grep -vx "$window" | sort; }
# Right clicks at (x, y) of the window, waits for the line the last
# ConstructContextualMenu prints (its nth time) and for the menu's window,
# then presses the keys.
choose() {
  local x=$1 y=$2 built=$3 times=$4 keys=$5 before
  before=$(others)
  xdotool mousemove --window "$window" "$x" "$y" click 3
  await "$built" "$times"
  for _ in $(seq 300); do [ "$(others)" != "$before" ] && break; sleep 0.1; done
  [ "$(others)" != "$before" ] || fail "no menu appeared after \"$built\""
  # A menu takes the keyboard before it shows: the keys reach it.
  xdotool key --delay 100 $keys
}
await shown
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Contextual$' | head -1)
[ -n "$window" ] || fail "no window appeared"
# The Card's Label: every handler up to the window fills the menu; the third item is the Frame's.
choose 60 55 "Host ConstructContextualMenu 60,55" 1 "Down Down Down Return"
await "Frame ContextualMenuAction"
# Again: the Card answers True this time, so the Frame and the window add nothing.
choose 60 55 "Card ConstructContextualMenu 20,15" 2 "Down Down Return"
await "Card ContextualMenuAction Card item answers True"
# The Side's own area: the Side, then the window that embeds it.
choose 450 140 "Host ConstructContextualMenu 450,140" 1 "Down Down Return"
await "Host ContextualMenuAction Host item"
xdotool windowfocus --sync "$window"
xdotool key q
await "quit"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
diff -u "$expected" "$out" || fail "output differs"
