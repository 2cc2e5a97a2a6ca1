#!/usr/bin/env python3
"""Streams 3,000 NMEA-like lines in random pieces (1 byte to 6 KB) into the
master side of a pseudo-terminal pair whose slave the serial_lines image
reads, once with a LookAhead and Read handler and once with a ReadAll one.
Between pieces the script waits for the image's "." (one per delivery) or a
short random time, whichever comes first; every line must arrive once, whole
and in order, with no delivery inside another or inside a call.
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


def piece_size(rng):
    return 1 + rng.randrange((8, 120, 900, 6000)[rng.randrange(4)])


def run(program, runner, mode, seed):
    master, slave = pty.openpty()
    env = dict(os.environ, VQ_SERIAL_PATH=os.ttyname(slave), VQ_SERIAL_MODE=mode)
    image = ImageOutput(runner + [program], env)
    image.expect('open 1')
    stream = b''.join(sentence(n) for n in range(LINES))
    rng = random.Random(seed)
    sent = 0
    os.set_blocking(master, False)
    while sent < len(stream):
        size = min(piece_size(rng), len(stream) - sent)
        try:
            sent += os.write(master, stream[sent:sent + size])
        except BlockingIOError:
            pass
        ready, _, _ = select.select([master], [], [], rng.choice((0, 0, 0.001, 0.005)))
        if ready:
            try:
                os.read(master, 65536)
            except BlockingIOError:
                pass
    got = image.line(timeout=60)
    if got != 'lines %d wrong 0 nested 0' % LINES:
        image.fail('%s: %s' % (mode, got))
    status = image.proc.wait(60)
    if status != 0:
        image.fail('%s: exit status %d' % (mode, status))
    os.close(master)
    os.close(slave)


program, runner = sys.argv[1], sys.argv[2:]
for seed, mode in enumerate(('lookahead', 'readall')):
    run(program, runner, mode, seed)
print('ok')
