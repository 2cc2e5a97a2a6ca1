#!/bin/bash
# Opens hostile URLs and documents through an application with BROWSER set to a
# recorder, then checks that each call's texts reached the recorder as whole
# arguments, byte for byte, and that no shell ran any of their syntax (no file
# they would create exists). Under strace (when ptrace is permitted), no program
# the run started holds one of those texts inside a longer argument, as a shell
# command line would.
#   show_url.sh <application> <emulator or ""> [strace]
set -u
app=$(realpath "$1") run=$2 mode=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/records" "$work/documents" "$work/cwd"
cat > "$work/recorder" <<'RECORDER'
#!/bin/sh
printf '%s\0' "$@" > "$VQ_RECORD_DIR/.rec.$$"
/bin/mv "$VQ_RECORD_DIR/.rec.$$" "$VQ_RECORD_DIR/rec.$$"
RECORDER
chmod +x "$work/recorder"
export VQ_RECORD_DIR=$work/records VQ_DOCUMENT_DIR=$work/documents BROWSER=$work/recorder

command=("$app")
[ -n "$run" ] && command=($run "$app")
if [ "$mode" = strace ]; then
  if ! command -v strace > /dev/null; then
    echo "strace is not installed: skipped"
    exit 0
  fi
  if ! strace -f -e trace=execve -o /dev/null true 2> /dev/null; then
    echo "ptrace is not permitted here: skipped"
    exit 0
  fi
  command=(strace -f -xx -s 65536 -e trace=execve -o "$work/trace" "${command[@]}")
fi
(cd "$work/cwd" && HOME=$work/cwd "${command[@]}") > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status" >&2; cat "$work/out" >&2; exit 1; }
grep -q '^11 openings asked$' "$work/out" || { cat "$work/out" >&2; exit 1; }

# The openers run in the background: wait (at most 30 s) for all eleven records.
for _ in $(seq 1 600); do
  [ "$(find "$work/records" -name 'rec.*' | wc -l)" -ge 11 ] && break
  sleep 0.05
done
python3 - "$work" "$mode" <<'CHECK'
import glob, os, re, sys
work, mode = sys.argv[1], sys.argv[2]
expected = open(os.path.join(work, "records", "expected"), "rb").read().split(b"\1")[:-1]
expected = sorted(tuple(call.split(b"\0")[:-1]) for call in expected)
received = []
for path in glob.glob(os.path.join(work, "records", "rec.*")):
    received.append(tuple(open(path, "rb").read().split(b"\0")[:-1]))
received.sort()
failures = []
if received != expected:
    failures.append("the recorder received %r, expected %r" % (received, expected))
made = [p for p in glob.glob(os.path.join(work, "**", "pwned*"), recursive=True)]
if made:
    failures.append("shell syntax ran: %r" % made)
if mode == "strace":
    texts = {argument for call in expected for argument in call}
    calls = 0
    for line in open(os.path.join(work, "trace"), "rb"):
        match = re.search(rb"execve\(\"[^\"]*\", \[(.*?)\](, 0x|, \[)", line)
        if not match:
            continue
        calls += 1
        arguments = [bytes.fromhex(a.replace(b"\\x", b"").decode())
                     for a in re.findall(rb"\"((?:\\x[0-9a-f]{2})*)\"", match.group(1))]
        for argument in arguments:
            for text in texts:
                if text in argument and text != argument:
                    failures.append("a started program got %r inside %r" % (text, argument))
    if calls < 11:
        failures.append("only %d program starts traced" % calls)
for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
CHECK
