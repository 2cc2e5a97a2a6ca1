#!/bin/bash
# Drives the many-connection server image with Python clients on loopback:
# ActiveConnections lists the handed-over connections in the order they came,
# keeps that order when one in the middle closes and appends a new one last;
# then 1,000 clients connect at once, each sends its number, and every one is
# answered; "quit" ends it with status 0. Both sides need more than 1,000
# descriptors: the soft limit is raised to the hard one, and the test is
# skipped (77) where the hard limit is too low.
#   many_server.sh PROGRAM [RUNNER...]
program=$1
shift
ulimit -n "$(ulimit -Hn)" 2>/dev/null
[ "$(ulimit -n)" = unlimited ] || [ "$(ulimit -n)" -ge 2400 ] || { echo "descriptor limit $(ulimit -n)"; exit 77; }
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
import selectors, socket, sys, time
port = int(sys.argv[1])

def connect():
    return socket.create_connection(('127.0.0.1', port), timeout=60)

def line(c):
    got = b''
    while not got.endswith(b'\n'):
        d = c.recv(4096)
        if not d: break
        got += d
    return got.decode()

def ask(text):
    c = connect()
    c.sendall((text + '\n').encode())
    got = line(c)
    c.close()
    return got

def expect(got, want, what):
    if got != want:
        print('%s: expected %r, got %r' % (what, want, got)); sys.exit(1)

def named(name):
    c = connect()
    c.sendall(('name %s\n' % name).encode())
    expect(line(c), 'ok\n', 'name ' + name)
    return c

def listing_becomes(want):
    # The server learns of a close with its next poll; ask again for a while.
    deadline = time.time() + 30
    while True:
        got = ask('list')
        if got == want or time.time() > deadline: return got
        time.sleep(0.05)

# Handed over one after another: the list is in that order, the asking
# connection (unnamed) last.
clients = {n: named(n) for n in ['a', 'b', 'c', 'd', 'e']}
expect(ask('list'), 'a b c d e -\n', 'first list')
clients.pop('c').close()
expect(listing_becomes('a b d e -\n'), 'a b d e -\n', 'after c closed')
clients['f'] = named('f')
expect(ask('list'), 'a b d e f -\n', 'after f came')

# 1,000 at once, while the named ones stay connected.
count = 1000
sel = selectors.DefaultSelector()
got = {}
for i in range(count):
    c = socket.socket()
    c.connect(('127.0.0.1', port))
    c.sendall(b'%d\n' % i)
    c.setblocking(False)
    sel.register(c, selectors.EVENT_READ, i)
    got[i] = b''
served = 0
open_ = count
while open_:
    events = sel.select(60)
    if not events: break
    for key, _ in events:
        d = key.fileobj.recv(100)
        got[key.data] += d
        if not d or got[key.data].endswith(b'\n'):
            if got[key.data] == b're:%d\n' % key.data: served += 1
            sel.unregister(key.fileobj)
            key.fileobj.close()
            open_ -= 1
expect(served, count, 'connections served')
expect(ask('list'), 'a b d e f -\n', 'after the thousand')
for c in clients.values(): c.close()
expect(listing_becomes('-\n'), '-\n', 'after all closed')
expect(ask('quit'), 'bye\n', 'quit')
PY
for _ in $(seq 1 1200); do
  kill -0 $server 2>/dev/null || break
  sleep 0.05
done
kill -0 $server 2>/dev/null && fail "still running after quit"
wait $server
status=$?
[ $status = 0 ] || fail "exit status $status"
grep -q "server error" "$work/out" && fail "the server reported an error"
echo "ok"
