"""The output of an image run by a test script, read line by line on a thread
of its own; a failure prints what the image said so far and ends the test."""
import queue, subprocess, sys, threading


class ImageOutput:
    def __init__(self, command, env=None):
        self.proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        self.lines = queue.Queue()
        self.transcript = []
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode(errors='replace').rstrip('\n'))
        self.lines.put(None)

    def fail(self, why):
        print('FAIL:', why)
        print('\n'.join(self.transcript))
        self.proc.kill()
        sys.exit(1)

    def line(self, timeout=20):
        try:
            got = self.lines.get(timeout=timeout)
        except queue.Empty:
            self.fail('no line within %ss' % timeout)
        if got is None:
            self.fail('the image ended early (status %s)' % self.proc.wait())
        self.transcript.append(got)
        return got

    def expect(self, want, timeout=20):
        got = self.line(timeout)
        if got != want:
            self.fail('expected %r, got %r' % (want, got))
