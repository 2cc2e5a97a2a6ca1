#!/usr/bin/env bash
# Runs the application until its end-of-application dialog shows, presses OK
# (Return) in it, and checks the output and the exit status 1.
#   dismiss_dialog.sh <program> <emulator or ""> <expected output>
set -u
source "$(dirname "$0")/../expect_exit.sh"
program=$1 emulator=$2 expected=$3
out=$(mktemp)
trap 'rm -f "$out"' EXIT
$emulator "$program" > "$out" 2>&1 &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --class . 2>/dev/null | head -1)
[ -n "$window" ] || { echo "no dialog appeared" >&2; kill "$pid"; exit 1; }
# Return once the dialog has the focus, again while the dialog stays on the
# screen (a key that came before the dialog could answer it), for up to a minute.
for _ in $(seq 12); do
  xdotool windowfocus --sync "$window" key Return 2>/dev/null
  for _ in $(seq 50); do
    xwininfo -id "$window" 2>/dev/null | grep -q IsViewable || break
    sleep 0.1
  done
  xwininfo -id "$window" 2>/dev/null | grep -q IsViewable || break
done
expect_exit "$pid" "$expected" "$out" 1
