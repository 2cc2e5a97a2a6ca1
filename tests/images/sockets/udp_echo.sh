#!/bin/bash
# Drives the datagram server image from Python on 127.0.0.1: two datagrams
# come back in order from the port it printed; an empty datagram is answered
# and does not hold up the one behind it; "to P TEXT" reaches another socket
# at port P through a "127.0.0.1:P" address; "quit" ends it with status 0.
#   udp_echo.sh PROGRAM [RUNNER...]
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
for _ in $(seq 1 600); do
  port=$(sed -n 's/^listening \([0-9][0-9]*\)$/\1/p' "$work/out")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] && [ "$port" != 0 ] || fail "no port"

python3 -S - "$port" <<'PY' || fail "clients"
import socket, sys
server = ('127.0.0.1', int(sys.argv[1]))

def bound():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(('127.0.0.1', 0))
    s.settimeout(30)
    return s

def expect(s, want, what):
    data, source = s.recvfrom(65536)
    if (data, source) != (want, server):
        print('%s: expected %r from %r, got %r from %r' % (what, want, server, data, source)); sys.exit(1)

me, other = bound(), bound()
me.sendto(b'one', server)
me.sendto(b'two', server)
expect(me, b'one', 'first echo')
expect(me, b'two', 'second echo')
me.sendto(b'', server)
me.sendto(b'after', server)
expect(me, b'empty', 'empty datagram')
expect(me, b'after', 'the datagram behind the empty one')
me.sendto(b'to %d hello' % other.getsockname()[1], server)
expect(other, b'hello', 'host:port address')
me.sendto(b'quit', server)
expect(me, b'bye', 'quit')
PY
for _ in $(seq 1 1200); do
  kill -0 $server 2>/dev/null || break
  sleep 0.05
done
kill -0 $server 2>/dev/null && fail "still running after quit"
wait $server
status=$?
[ $status = 0 ] || fail "exit status $status"
grep -q "socket error" "$work/out" && fail "the socket reported an error"
echo "ok"
