#!/bin/bash
# Drives the pool server image (at most one connection, at least two sockets
# prepared) with Python clients: the port it listens on after Listen on port 0
# is the one clients reach; a second client while the first is connected reads
# end of file at once; the first fill makes 12 AddSocket calls and the refill
# once fewer than two are left makes 10 more; "quit" ends it with status 0.
#   pool_server.sh PROGRAM [RUNNER...]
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

python3 -S - "$port" <<'PY' || fail "clients"
import socket, sys
port = int(sys.argv[1])

def connect():
    return socket.create_connection(('127.0.0.1', port), timeout=30)

def ask(c, line):
    c.sendall((line + '\n').encode())
    got = b''
    while True:
        d = c.recv(256)
        if not d: break
        got += d
    c.close()
    return got.decode()

def expect(got, want):
    if got != want:
        print('expected %r, got %r' % (want, got)); sys.exit(1)

first = connect()
# The first connection is handed over before the second is accepted (accepts
# come in order), so the second finds the limit reached and is closed at once.
second = connect()
second.settimeout(10)
try:
    expect(second.recv(256), b'')
except ConnectionResetError:
    pass
second.close()
expect(ask(first, 'c1'), 'c1 12\n')
# Each connection takes one prepared socket; after the eleventh fewer than two
# are left, and the refill makes ten more before its line is read.
for i in range(2, 11):
    expect(ask(connect(), 'c%d' % i), 'c%d 12\n' % i)
expect(ask(connect(), 'c11'), 'c11 22\n')
expect(ask(connect(), 'quit'), 'quit 22\n')
PY
for _ in $(seq 1 1200); do
  kill -0 $server 2>/dev/null || break
  sleep 0.05
done
kill -0 $server 2>/dev/null && fail "still running after quit"
wait $server
status=$?
[ $status = 0 ] || fail "exit status $status"
grep -q "^AddSocket calls 22$" "$work/out" || fail "expected 'AddSocket calls 22'"
echo "ok: $(grep '^AddSocket calls' "$work/out")"
