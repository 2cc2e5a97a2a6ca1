#!/bin/bash
# Drives the HTTP server image with curl: sequential requests, then parallel
# ones, each answered with its own path, then /quit, after which the
# application must end with status 0 having served every request.
#   http_server.sh PROGRAM [RUNNER...]
program=$1
shift
work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$work/out"
  exit 1
}

"$@" "$program" > "$work/out" 2>&1 &
server=$!
port=
for _ in $(seq 1 400); do
  port=$(sed -n 's/^listening \([0-9][0-9]*\)$/\1/p' "$work/out")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] && [ "$port" != 0 ] || fail "no port"

sequential=20
parallel=40
for i in $(seq 1 $sequential); do
  got=$(curl -s --max-time 20 "http://127.0.0.1:$port/seq$i") || fail "curl /seq$i"
  [ "$got" = "hello /seq$i" ] || fail "/seq$i answered '$got'"
done
seq 1 $parallel | xargs -P 10 -I{} curl -s --max-time 30 -o "$work/par{}" "http://127.0.0.1:$port/par{}"
for i in $(seq 1 $parallel); do
  [ "$(cat "$work/par$i" 2>/dev/null)" = "hello /par$i" ] || fail "/par$i answered '$(cat "$work/par$i" 2>/dev/null)'"
done
got=$(curl -s --max-time 20 "http://127.0.0.1:$port/quit") || fail "curl /quit"
[ "$got" = "hello /quit" ] || fail "/quit answered '$got'"
for _ in $(seq 1 1200); do
  kill -0 $server 2>/dev/null || break
  sleep 0.05
done
kill -0 $server 2>/dev/null && fail "still running after /quit"
wait $server
status=$?
[ $status = 0 ] || fail "exit status $status"
expected="served $((sequential + parallel + 1)), AddSocket calls"
grep -q "^$expected" "$work/out" || fail "expected '$expected'"
echo "ok: $(grep '^served' "$work/out")"
