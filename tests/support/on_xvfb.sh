#!/usr/bin/env bash
# Runs a command on an X server of its own and answers its exit status:
#   on_xvfb.sh <screen, as WIDTHxHEIGHTxDEPTH> <command> [arguments...]
# The server picks a free display itself (-displayfd) and says which once it
# accepts clients. Choosing the number from outside, by the lock files in /tmp,
# races with every other test doing the same at once: two servers then try one
# number, the second fails, and its client reaches the first server, which
# refuses it ("Authorization required").
set -u
screen=$1
shift
dir=$(mktemp -d)
mkfifo "$dir/display"
# Without GLX (which nothing here uses): loading its software renderer is most of
# a server's start-up, about a second and a half under load.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -extension GLX 3>"$dir/display" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
# A server that cannot start closes the pipe without a line.
if ! read -r -t 60 number < "$dir/display" || [ -z "$number" ]; then
  echo "on_xvfb.sh: the X server did not start" >&2
  exit 125
fi
export DISPLAY=":$number"
unset XAUTHORITY
"$@"
