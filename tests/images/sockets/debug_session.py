#!/usr/bin/env python3
# Drives an image compiled for debugging from a Python development side on the
# program's own local path "/tmp/VQLocalDebug", in a private mount namespace
# with a /tmp of its own (so sessions never meet another's listener): the first
# line hook stops with "BREAK 0000000C", a known word reads back, line 3 stops
# after "BRLA"/"BR", the stack crawl names the image's functions, "STEP" stops
# at the next line, the break statement stops, and the shutdown ends the
# program with status 0. Without a listener the program reports and exits
# with 1, and strace sees it try the local path; the same program built
# without debugging calls never connects anywhere.
#   debug_session.py DEBUG-IMAGE PLAIN-IMAGE [RUNNER...]
import os, socket, subprocess, sys

debug_image, plain_image, runner = sys.argv[1], sys.argv[2], sys.argv[3:]
if os.environ.get("VQ_DEBUG_SESSION_NS") != "1":
    if subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode != 0:
        print("skipped: a private mount namespace cannot be made here (unshare -m refused)")
        sys.exit(77)
    env = dict(os.environ, VQ_DEBUG_SESSION_NS="1")
    os.execvpe("unshare", ["unshare", "-m", sys.executable] + sys.argv, env)

# The images may themselves lie under /tmp (a build folder there), which the
# private /tmp hides: keep their bytes and put them back inside it.
images = [open(path, "rb").read() for path in (debug_image, plain_image)]
subprocess.run(["mount", "-t", "tmpfs", "tmpfs", "/tmp"], check=True)
debug_image, plain_image = "/tmp/debug_session", "/tmp/debug_session_plain"
for path, data in zip((debug_image, plain_image), images):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, 0o755)
# Without a display the runtime's alert goes to standard error.
env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


class Side:
    def __init__(self, connection):
        self.c, self.buf = connection, b""

    def line(self):
        while b"\r" not in self.buf:
            d = self.c.recv(65536)
            if not d:
                return None
            self.buf += d
        line, self.buf = self.buf.split(b"\r", 1)
        return line.decode("utf-8")

    def send(self, *lines):
        self.c.sendall("".join(l + "\r" for l in lines).encode())


def text_field(field):
    code, _, data = field.partition(":")
    return bytes.fromhex(data).decode("latin-1")


# A session.
listener = socket.socket(socket.AF_UNIX)
listener.bind("/tmp/VQLocalDebug")
listener.listen(1)
listener.settimeout(120)
program = subprocess.Popen(runner + [debug_image], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
known = program.stdout.readline().decode().split()[1]
connection, _ = listener.accept()
connection.settimeout(120)
side = Side(connection)
check(side.line() == "BREAK 0000000C", "the first line hook stops at line 12")
side.send("DW " + known)
check(side.line() == "VAL32 %s 5EED1234" % known, "the known word reads back")
side.send("TOC", "PID")
toc = side.line()
check(toc.startswith("TOC ") and len(toc) == 12 and toc != "TOC 00000000", "TOC gives the data base: " + toc)
check(side.line() == "PID ", "PID")
side.send("BRLA 00000010", "BR 00000003", "RUN")
check(side.line() == "BREAK 00000003", "a line breakpoint stops at line 3")
side.send("SC")
names = []
while True:
    line = side.line()
    if line is None or not line.startswith("SFR "):
        break
    names.append(text_field(line.split(" ")[2]))
check(line == "SC ", "the crawl ends with SC")
check(names[:2] == ["Add", "ImageMain"], "the crawl names the image's functions: %r" % names)
side.send("STEP")
check(side.line() == "BREAK 00000004", "STEP stops at the next line")
side.send("RUN")
check(side.line() == "BREAK ", "the break statement stops")
side.send("RUN")
check(side.line() is None, "the shutdown closes the connection")
out, err = program.communicate(timeout=120)
check(program.returncode == 0, "the shutdown ends the program with 0, not %d: %s" % (program.returncode, err[-300:]))
check(b"sum 5eed1234" in out, "the program ran on")
listener.close()
os.unlink("/tmp/VQLocalDebug")

# No development side: report, status 1, and the connect was to the local path.
trace = "/tmp/connects"
run = subprocess.run(["strace", "-f", "-e", "trace=connect", "-o", trace] + runner + [debug_image],
                     capture_output=True, env=env, timeout=180)
check(run.returncode == 1, "without a development side the status is 1, not %d" % run.returncode)
check(b"Could not locate the target IDE for debugging." in run.stderr, "the report: %r" % run.stderr[-300:])
check('sun_path="/tmp/VQLocalDebug"' in open(trace).read(), "the program tried the local path")

# Not compiled for debugging: it runs through and never connects.
run = subprocess.run(["strace", "-f", "-e", "trace=connect", "-o", trace] + runner + [plain_image],
                     capture_output=True, env=env, timeout=180)
connects = [l for l in open(trace).read().splitlines() if "connect(" in l]
check(run.returncode == 0 and b"sum 5eed1234" in run.stdout, "the plain image runs: %r" % run.stderr[-300:])
check(not any("VQLocalDebug" in l or "htons(13897)" in l for l in connects), "the plain image connected: %r" % connects)

print("FAILED" if failures else "ok")
sys.exit(1 if failures else 0)
