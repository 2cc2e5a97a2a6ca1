#!/usr/bin/env bash
# Runs the plug-in application with a fresh HOME: while it waits, its two
# plug-in copies lie in $HOME/.tmpAppData, each locked against another process;
# after it ends (ways: "quit", the application quits itself; "TERM", a quit
# signal) the copies and the folder it made are gone.
#   run_plugins.sh <program> <emulator or ""> <quit|TERM> <expected output>
set -u
source "$(dirname "$0")/../expect_exit.sh"
program=$1 emulator=$2 how=$3 expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
out=$work/out
HOME=$work/home PLUGIN_QUIT_FILE=$work/quit $emulator "$program" > "$out" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q waiting "$out" && break
  sleep 0.1
done
copies=("$work"/home/.tmpAppData/*)
[ "${#copies[@]}" -eq 2 ] || { echo "expected two copies, found: ${copies[*]}" >&2; kill "$pid"; exit 1; }
for copy in "${copies[@]}"; do
  case "$copy" in *_first.so|*_later.so) ;; *) echo "unexpected copy $copy" >&2; kill "$pid"; exit 1 ;; esac
  if flock -n "$copy" true; then echo "$copy is not locked" >&2; kill "$pid"; exit 1; fi
done
if [ "$how" = quit ]; then touch "$work/quit"; else kill -"$how" "$pid"; fi
expect_exit "$pid" "$expected" "$out" 0
[ ! -e "$work/home/.tmpAppData" ] || { echo "left behind: $(ls -A "$work/home/.tmpAppData")" >&2; exit 1; }
