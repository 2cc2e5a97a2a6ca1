#!/usr/bin/env python3
"""Drives the serial_pty image over a pseudo-terminal pair: the image opens
the slave side by path; this script keeps the master and a slave descriptor,
reads the slave's settings back with tcgetattr after each Reset, and moves
bytes both ways through the master.
   serial_pty.py PROGRAM [RUNNER...]"""
import os, pty, sys, termios, threading, time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from image_output import ImageOutput

program, runner = sys.argv[1], sys.argv[2:]
master, slave = pty.openpty()
env = dict(os.environ, VQ_SERIAL_PATH=os.ttyname(slave))
image = ImageOutput(runner + [program], env)
proc, lines, fail, line, expect = image.proc, image.lines, image.fail, image.line, image.expect

def from_master(count, timeout=10):
    data = b''
    end = time.time() + timeout
    os.set_blocking(master, False)
    while len(data) < count and time.time() < end:
        try:
            data += os.read(master, count - len(data))
        except BlockingIOError:
            time.sleep(0.005)
    os.set_blocking(master, True)
    return data

def check(condition, why):
    if not condition:
        fail(why)

IFLAG, OFLAG, CFLAG, LFLAG, ISPEED, OSPEED, CC = range(7)
# (Baud, Stop, Parity, XON, CTS, leave DTR on close, DTR); serial_pty.c has the same table.
ROWS = [(9600, 0, 0, 0, 0, 0, 0), (13, 2, 1, 0, 1, 0, 0), (13, 2, 1, 0, 1, 0, 1), (5, 0, 2, 1, 1, 0, 0),
        (8, 0, 0, 0, 0, 1, 0), (115200, 0, 0, 0, 0, 0, 0), (12345, 0, 0, 0, 0, 0, 0)]
SPEEDS = {9600: termios.B9600, 13: termios.B57600, 5: termios.B57600, 8: termios.B9600, 115200: termios.B115200}

expect('defaults baud 13 bits 3 stop 0 parity 0 rts 1 dtr 0 lines 0 0')
expect('open 1 code 0')
settings = []
leave = False
for i, (baud, stop, parity, xon, cts, leave_row, dtr) in enumerate(ROWS):
    got = line()
    refused = baud not in SPEEDS
    # A pseudo-terminal drops PARENB, and the C library may report that as
    # EINVAL (102): the rest of the settings are in place either way.
    parity_dropped = parity != 0 and got == 'error 102'
    if refused:
        check(got == 'error 102', 'row %d: %r instead of the error event' % (i, got))
    if refused or parity_dropped:
        got = line()
    code = 102 if refused or parity_dropped else 0
    check(got == 'row %d code %d baud %d' % (i, code, baud), 'row %d: %r' % (i, got))
    a = termios.tcgetattr(slave)
    settings.append(a)
    leave = leave or bool(leave_row)
    if refused:
        check(a == settings[i - 1], 'row %d: a refused rate changed the settings' % i)
    else:
        speed = SPEEDS[baud]
        check(a[ISPEED] == speed and a[OSPEED] == speed, 'row %d: speeds %r' % (i, a[ISPEED:OSPEED + 1]))
        flags = {
            'CSTOPB': (a[CFLAG] & termios.CSTOPB != 0, stop == 2),
            'PARODD': (a[CFLAG] & termios.PARODD != 0, parity == 1),
            'INPCK': (a[IFLAG] & termios.INPCK != 0, parity != 0),
            'CRTSCTS': (a[CFLAG] & termios.CRTSCTS != 0, bool(cts) and not xon),
            'IXON': (a[IFLAG] & termios.IXON != 0, bool(xon)),
            'IXOFF': (a[IFLAG] & termios.IXOFF != 0, bool(xon)),
            'HUPCL': (a[CFLAG] & termios.HUPCL != 0, not leave),
            'CREAD CLOCAL': (a[CFLAG] & (termios.CREAD | termios.CLOCAL) == termios.CREAD | termios.CLOCAL, True),
            'raw local': (a[LFLAG] & (termios.ISIG | termios.ICANON | termios.ECHO | termios.ECHOE) == 0, True),
            'raw input': (a[IFLAG] & (termios.ICRNL | termios.INLCR | termios.IGNCR | termios.ISTRIP) == 0, True),
            'raw output': (a[OFLAG] & termios.OPOST == 0, True),
            'VMIN VTIME': (a[CC][termios.VMIN] in (0, b'\0') and a[CC][termios.VTIME] in (0, b'\0'), True),
        }
        for name, (have, want) in flags.items():
            check(have == want, 'row %d: %s is %s' % (i, name, have))
    if dtr:
        check(a == settings[i - 1], 'row %d: DTR changed a setting (the input-speed field)' % i)
    os.write(master, b'n')

for bits, stop in ((0, 2), (1, 1), (2, 1), (3, 1)):
    expect('illegal %d %d 9000' % (bits, stop))
check(termios.tcgetattr(slave) == settings[-1], 'an illegal combination changed the settings')
os.write(master, b'n')
# A pseudo-terminal keeps only eight data bits: fewer may be reported as
# EINVAL (102), which is no exception.
for bits, stop in ((0, 0), (0, 1), (1, 2), (3, 0), (3, 2)):
    got = line()
    if got == 'error 102' and bits != 3:
        got = line()
    check(got == 'legal %d %d 1' % (bits, stop), 'legal %d %d: %r' % (bits, stop, got))

expect('bytes')
every = bytes(range(256))
os.write(master, every)
expect('received 256 ok')
expect('events')
back = from_master(256)
check(back == every, 'the image wrote back %r' % back)

for chunk, total, n in ((b'a', 1, 1), (b'bc', 3, 2), (b'def', 6, 3)):
    os.write(master, chunk)
    expect('data %d %d' % (n, total))
for want in ('take abcdef ok', 'take abcdef ok', 'take abc ok', 'waiting 3 eof 0', 'take def ok', 'waiting 0 eof 1'):
    expect(want)
# Polls that read nothing fire nothing.
time.sleep(0.5)
check(lines.empty(), 'a poll without bytes fired DataAvailable')
os.write(master, b'q')
expect('closed left 4')
expect('reopen 1')
expect('polled left 0')
check(from_master(4) == b'late', 'the bytes written while closed did not arrive')

received = [0]
def drain():
    while received[0] < 200000:
        received[0] += len(os.read(master, 65536))
reader = threading.Thread(target=drain, daemon=True)
reader.start()
got = line()
check(got.startswith('queued '), got)
expect('xmit left 0 code 0', timeout=60)
reader.join(10)
check(received[0] == 200000, 'the peer has %d of 200000 bytes' % received[0])
expect('done')
status = proc.wait(60)
check(status == 0, 'exit status %d' % status)
print('ok')
