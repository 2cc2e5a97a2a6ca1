#!/usr/bin/env python3
"""Streams 3,000 NMEA-like lines in random pieces (1 byte to 6 KB) into the
master sides of two pseudo-terminal pairs whose slaves the serial_lines image
reads, the first with a LookAhead and Read handler, the second with a ReadAll
one. Between pieces the script waits for a "." from the image (one per
delivery) or a short random time, whichever comes first; every line must
arrive once, whole and in order, with no delivery inside another or inside a
call.
   serial_lines.py PROGRAM [RUNNER...]"""
import os, pty, random, select, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from image_output import ImageOutput

LINES = 3000


def sentence(n):
    body = 'GPGGA,%06d,4807.%03d,N,01131.%03d,E,1,%02d,0.9,545.4,M,46.9,M,,' % (n, n % 1000, n * 7 % 1000, n % 13)
    checksum = 0
    for c in body.encode():
        checksum ^= c
    return ('$%s*%02X\r\n' % (body, checksum)).encode()


program, runner = sys.argv[1], sys.argv[2:]
pairs = [pty.openpty() for _ in range(2)]
env = dict(os.environ, VQ_SERIAL_PATH=os.ttyname(pairs[0][1]), VQ_SERIAL_PATH2=os.ttyname(pairs[1][1]))
image = ImageOutput(runner + [program], env)
image.expect('open 1')
image.expect('open 1')
stream = b''.join(sentence(n) for n in range(LINES))
masters = [master for master, _ in pairs]
sent = [0, 0]
rng = random.Random(20261216)
for master in masters:
    os.set_blocking(master, False)
while min(sent) < len(stream):
    i = rng.randrange(2)
    size = min(1 + rng.randrange((8, 120, 900, 6000)[rng.randrange(4)]), len(stream) - sent[i])
    try:
        sent[i] += os.write(masters[i], stream[sent[i]:sent[i] + size])
    except BlockingIOError:
        pass
    ready, _, _ = select.select(masters, [], [], rng.choice((0, 0, 0.001, 0.005)))
    for master in ready:
        try:
            os.read(master, 65536)
        except BlockingIOError:
            pass
for mode in ('lookahead', 'readall'):
    got = image.line(timeout=60)
    if got != '%s lines %d wrong 0 nested 0' % (mode, LINES):
        image.fail(got)
status = image.proc.wait(60)
if status != 0:
    image.fail('exit status %d' % status)
print('ok')
