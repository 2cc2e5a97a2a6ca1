#!/bin/bash
# Runs the application, compares its output (the temporary path left out) and
# checks that the workspace is gone; then, as an unprivileged user (root may
# write anywhere), asks for volumes on a read-only file and in a read-only
# folder, which must stay as they were; and last where a file cannot grow past
# 48 bytes, so that only the empty volume's bytes, written first, arrive.
set -u
app=$1 run=$2 expected=$3
out=$(mktemp)
locked=$(mktemp -d)
trap 'rm -rf "$out" "$locked"' EXIT
$run "$app" > "$out"
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status" >&2; cat "$out" >&2; exit 1; }
grep -v '^temporary: ' "$out" | diff -u "$expected" - || exit 1
fail=0
work=$(sed -n 's/^temporary: //p' "$out")
[ -n "$work" ] && [ ! -e "$work" ] || { echo "the workspace is left: $work" >&2; fail=1; }

chmod 755 "$locked"
echo data > "$locked/readonly"
chmod 444 "$locked/readonly"
# The unprivileged user runs a copy when the build folder is closed to it.
if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$app"; then
  cp "$app" "$locked/app" && chmod 755 "$locked/app" && app=$locked/app
fi
mkdir "$locked/closed"
chmod 555 "$locked/closed"
unprivileged() {
  VOLUMES_ITEM=$1 HOME=/tmp setpriv --reuid=65534 --regid=65534 --clear-groups $run "$app"
}
answer=$(unprivileged "$locked/readonly")
[ "$answer" = "Locked 1, CreateVirtualVolume nil" ] || { echo "read-only file: $answer" >&2; fail=1; }
[ "$(cat "$locked/readonly")" = data ] || { echo "the read-only file changed" >&2; fail=1; }
answer=$(unprivileged "$locked/closed/new.vv")
[ "$answer" = "Locked 1, CreateVirtualVolume nil" ] || { echo "read-only folder: $answer" >&2; fail=1; }
[ -z "$(ls -A "$locked/closed")" ] || { echo "a file was made in the read-only folder" >&2; fail=1; }
# Writes past the limit fail (EFBIG) instead of ending the process.
small=$locked/small.vv
answer=$(trap '' XFSZ; VOLUMES_ITEM=$small prlimit --fsize=48 $run "$app")
[ "$answer" = "Locked 0, CreateVirtualVolume nil" ] || { echo "no room: $answer" >&2; fail=1; }
# The magic, version 3, the first block's header (file 1, sequence 0, length
# 40.0, next 0.0) and its trailer; the id counter and map size words between
# them have moved on.
part="56 46 53 76 00 00 00 03 42 6c 6b 53 00 00 00 01 00 00 00 00 40 44 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
[ "$(stat -c %s "$small")" = 48 ] || { echo "no room: the file has $(stat -c %s "$small") bytes" >&2; fail=1; }
[ "$(od -A n -t x1 -N 36 "$small" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')" = "$part" ] &&
  [ "$(od -A n -t x1 -j 44 "$small" | tr -d ' \n')" = 426c6b45 ] || { echo "no room: the bytes differ" >&2; od -A d -t x1 "$small" >&2; fail=1; }
exit $fail
