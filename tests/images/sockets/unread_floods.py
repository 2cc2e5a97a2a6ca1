#!/usr/bin/env python3
"""Five peers flood the unread_floods image, which reads nothing, past the
budget of unread bytes that all sockets share (lowered for the test host
through VQ_TEST_RECEIVE_BUDGET, so that megabytes pass it): each socket gets
error 108 (a socket's own limit or the budget). While they hold the budget, a
control connection made before them is still answered ("STAT"), and so is a
new connection; the bytes kept stay within the budget and are read whole, and
the control connection ends the application with status 0.
   unread_floods.py PROGRAM [RUNNER...]"""
import os, socket, sys, threading
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from image_output import ImageOutput

FLOODS = 5
BUDGET = 8 << 20
# Enough for any flood to be refused: one alone may fill the whole budget.
EACH = 4 * BUDGET
# What the floods keep at most: all sockets together never keep more than
# twice the budget, whatever the order in which they fill, and each refused
# one keeps a byte past what it was allowed.
MOST = 2 * BUDGET + FLOODS

program, runner = sys.argv[1], sys.argv[2:]
image = ImageOutput(runner + [program], dict(os.environ, VQ_TEST_RECEIVE_BUDGET=str(BUDGET)))
proc, fail, line = image.proc, image.fail, image.line

first = line(60)
if not first.startswith('listening '):
    fail('expected the port, got %r' % first)
port = int(first.split()[1])

# Made before the floods and quiet until they hold the budget.
control = socket.create_connection(('127.0.0.1', port), timeout=60)

def ask(connection, command, length=None):
    """Sends a command; answers the reply: length bytes, else one line."""
    connection.sendall(command)
    answer = b''
    while (len(answer) < length) if length else not answer.endswith(b'\n'):
        more = connection.recv(4096)
        if not more:
            break
        answer += more
    return answer

def ping():
    with socket.create_connection(('127.0.0.1', port), timeout=60) as s:
        answer = ask(s, b'ping\n', 5)
    if answer != b'pong\n':
        fail('a new connection was answered %r' % answer)

# A flood stays open after its error: a close would be a lost connection instead.
floods = []

def flood():
    s = socket.create_connection(('127.0.0.1', port))
    floods.append(s)
    block = b'x' * (64 << 10)
    try:
        for _ in range(EACH // len(block)):
            s.sendall(block)
    except OSError:
        pass

for _ in range(FLOODS):
    threading.Thread(target=flood, daemon=True).start()

for _ in range(FLOODS):
    got = line(60)
    if got != 'error 108':
        fail('expected error 108, got %r' % got)
try:
    stat = ask(control, b'STAT\n').decode().split()
except OSError as error:
    fail('the control connection was not answered: %s' % error)
if len(stat) != 4 or stat[:3] != ['errors', '5', 'held'] or not BUDGET <= int(stat[3]) <= MOST:
    fail('expected 5 errors and the budget held, got %r' % ' '.join(stat))
ping()
control.sendall(b'read\n')
total = 0
for _ in range(FLOODS):
    words = line(120).split()
    if len(words) != 4 or words[0] != 'kept' or words[2] != 'read' or words[1] != words[3]:
        fail('expected kept and read counts that agree, got %r' % image.transcript[-1])
    total += int(words[3])
got = line(60)
if got != 'all read %d' % total:
    fail('expected the total %d, got %r' % (total, got))
if not BUDGET <= total <= MOST:
    fail('kept %d bytes in all, not the budget of %d' % (total, BUDGET))

ping()
control.sendall(b'quit\n')
status = proc.wait(timeout=120)
control.close()
for s in floods:
    s.close()
if status != 0:
    fail('exit status %d' % status)
print('ok: %d bytes kept by %d floods, all read' % (total, FLOODS))
