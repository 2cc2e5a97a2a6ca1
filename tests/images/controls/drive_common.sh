# Shared by the drive_*.sh scripts, sourced after they set $program and
# $emulator: starts the program with the pinned theme, its output in $out and
# its process in $pid, and gives fail, await (a line of the output, within a
# minute), click (at a point of $window) and offer_clipboard (a text to paste).
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The pinned theme and fonts of the control images.
export GTK2_RC_FILES=$(dirname "${BASH_SOURCE[0]}")/controls.gtkrc
$emulator "$program" > "$out" 2>&1 &
pid=$!
fail() { echo "$1" >&2; cat "$out" >&2; kill "$pid" 2>/dev/null; exit 1; }
# Waits until the output has the line.
await() {
  for _ in $(seq 600); do grep -qF -- "$1" "$out" && return 0; sleep 0.1; done
  fail "no \"$1\""
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# Offers the text on the clipboard through xclip, which takes the selection in
# its own time after it returns: waits until the clipboard gives the text back,
# so that a paste after it finds xclip the owner (not the program's own copy).
offer_clipboard() {
  printf '%s' "$1" | xclip -i -selection clipboard
  for _ in $(seq 600); do [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
  fail "the clipboard never held \"$1\""
}
