#!/bin/bash
# Drives the local-socket server image from a Python AF_UNIX client at a
# temporary path: Connected fires, lines are answered, 300,000 bytes written
# and flushed from one DataAvailable all arrive, "quit" ends it with status 0.
#   ipc_server.sh PROGRAM [RUNNER...]
program=$1
shift
work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$work/out"
  exit 1
}

export IPC_PATH=$work/socket
"$@" "$program" > "$work/out" 2>&1 &
server=$!
for _ in $(seq 1 600); do
  grep -q '^listening$' "$work/out" && break
  sleep 0.05
done
grep -q '^listening$' "$work/out" || fail "not listening"
[ -S "$IPC_PATH" ] || fail "no socket file at $IPC_PATH"

python3 -S - "$IPC_PATH" <<'PY' || fail "client"
import socket, sys
c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
c.settimeout(30)
c.connect(sys.argv[1])

def read(count):
    got = b''
    while len(got) < count:
        d = c.recv(65536)
        if not d: break
        got += d
    return got

def expect(got, want, what):
    if got != want:
        print('%s: expected %r, got %r' % (what, want[:40], got[:40])); sys.exit(1)

c.sendall(b'hello\n')
expect(read(9), b're:hello\n', 'a line')
c.sendall(b'one\ntwo\n')
expect(read(14), b're:one\nre:two\n', 'two lines at once')
c.sendall(b'big 300000\n')
expect(read(300000), b'b' * 300000, 'the flushed block')
c.sendall(b'quit\n')
expect(read(4), b'bye\n', 'quit')
PY
for _ in $(seq 1 1200); do
  kill -0 $server 2>/dev/null || break
  sleep 0.05
done
kill -0 $server 2>/dev/null && fail "still running after quit"
wait $server
status=$?
[ $status = 0 ] || fail "exit status $status"
grep -q '^connected$' "$work/out" || fail "no Connected event"
grep -q '^flushed, 0 left$' "$work/out" || fail "Flush returned with bytes left"
# The client leaving after "bye" may bring Error 102 before the application
# ends; an error before that is a fault.
sed -n '1,/^flushed/p' "$work/out" | grep -q '^error' && fail "Error event while the client was connected"
echo "ok"
