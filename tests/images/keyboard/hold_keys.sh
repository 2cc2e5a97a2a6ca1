#!/usr/bin/env bash
# Holds keys on the application's window one after the other with xdotool and
# waits each time for the line the application prints, then holds Q (the small letter) to end it.
#   hold_keys.sh <program> <emulator or ""> <expected output>
set -u
source "$(dirname "$0")/../expect_exit.sh"
program=$1 emulator=$2 expected=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
$emulator "$program" > "$out" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^keyboard$' 2>/dev/null | head -1)
[ -n "$window" ] || { echo "no window appeared" >&2; cat "$out" >&2; kill "$pid"; exit 1; }

# Waits until the last line printed is the text.
await() {
  for _ in $(seq 600); do
    [ "$(tail -n 1 "$out")" = "$1" ] && return 0
    sleep 0.1
  done
  echo "never printed: $1" >&2
  cat "$out" >&2
  kill "$pid"
  exit 1
}

await "held: none"
while read -r key line; do
  xdotool windowfocus --sync "$window" keydown "$key"
  await "$line"
  xdotool windowfocus --sync "$window" keyup "$key"
  await "held: none"
done <<'STEPS'
shift held: ShiftKey AlternateMenuShortcutKey
Shift_R held: ShiftKey AlternateMenuShortcutKey
ctrl held: ControlKey MenuShortcutKey
Control_R held: ControlKey MenuShortcutKey
alt held: OptionKey AltKey
Alt_R held: OptionKey AltKey
super held: CommandKey OSKey
Super_R held: CommandKey OSKey
STEPS
xdotool windowfocus --sync "$window" keydown q
expect_exit "$pid" "$expected" "$out" 0
xdotool keyup q
