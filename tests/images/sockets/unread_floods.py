#!/usr/bin/env python3
"""Five peers send 300 MiB each to the unread_floods image, which reads
nothing: together they pass the budget of unread bytes that all sockets
share, each socket gets error 108 (a socket's own limit or the budget), the
bytes kept stay within the budget and are read whole, and the application
then still answers a new connection and ends with status 0.
   unread_floods.py PROGRAM [RUNNER...]"""
import os, socket, sys, threading
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from image_output import ImageOutput

FLOODS = 5
EACH = 300 << 20
BUDGET = 512 << 20

program, runner = sys.argv[1], sys.argv[2:]
image = ImageOutput(runner + [program])
proc, fail, line = image.proc, image.fail, image.line

first = line(60)
if not first.startswith('listening '):
    fail('expected the port, got %r' % first)
port = int(first.split()[1])

# A flood stays open after its error: a close would be a lost connection instead.
floods = []

def flood():
    s = socket.create_connection(('127.0.0.1', port))
    floods.append(s)
    block = b'x' * (1 << 20)
    try:
        for _ in range(EACH // len(block)):
            s.sendall(block)
    except OSError:
        pass

for _ in range(FLOODS):
    threading.Thread(target=flood, daemon=True).start()

for _ in range(FLOODS):
    got = line(240)
    if got != 'error 108':
        fail('expected error 108, got %r' % got)
total = 0
for _ in range(FLOODS):
    words = line(120).split()
    if len(words) != 4 or words[0] != 'kept' or words[2] != 'read' or words[1] != words[3]:
        fail('expected kept and read counts that agree, got %r' % image.transcript[-1])
    total += int(words[3])
got = line(60)
if got != 'all read %d' % total:
    fail('expected the total %d, got %r' % (total, got))
if not BUDGET <= total <= BUDGET + FLOODS:
    fail('kept %d bytes in all, not the budget of %d' % (total, BUDGET))

with socket.create_connection(('127.0.0.1', port), timeout=60) as s:
    s.sendall(b'ping\n')
    answer = b''
    while len(answer) < 5:
        more = s.recv(5 - len(answer))
        if not more:
            break
        answer += more
    if answer != b'pong\n':
        fail('a new connection was answered %r' % answer)
with socket.create_connection(('127.0.0.1', port), timeout=60) as s:
    s.sendall(b'quit\n')
    status = proc.wait(timeout=120)
for s in floods:
    s.close()
if status != 0:
    fail('exit status %d' % status)
print('ok: %d bytes kept by %d floods, all read' % (total, FLOODS))
