#!/usr/bin/env bash
# Runs refused_writes and answers each database alert it shows with Return
# (its one button, OK), counting them; then checks the count and compares the
# output, which goes on after each alert.
#   drive_refused_writes.sh <program> <emulator or ""> <expected output> <alerts expected>
set -u
program=$1 emulator=$2 expected=$3 alerts=$4
source "$(dirname "$0")/../controls/drive_common.sh"
answered=0
for _ in $(seq 1200); do
  grep -q '^done$' "$out" && break
  kill -0 "$pid" 2>/dev/null || break
  dialog=$(xdotool search --onlyvisible --name '^Database Error$' 2>/dev/null | head -1)
  if [ -n "$dialog" ]; then
    xdotool windowfocus --sync "$dialog"
    xdotool key Return
    answered=$((answered + 1))
    # This dialog is gone before the next is looked for; the next may show at
    # once, under the same title.
    for _ in $(seq 100); do
      xdotool search --onlyvisible --name '^Database Error$' 2>/dev/null | grep -qx "$dialog" || break
      sleep 0.05
    done
    continue
  fi
  sleep 0.05
done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$answered" -eq "$alerts" ] || fail "$answered alerts answered, $alerts expected"
diff -u "$expected" "$out" || fail "output differs"
