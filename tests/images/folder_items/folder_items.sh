#!/bin/bash
# Runs the application with HOME set, compares its output (the temporary paths
# left out), then checks that every temporary item is gone and the folder
# outside them stays.
set -u
app=$1 run=$2 expected=$3
out=$(mktemp)
home=$(mktemp -d)
trap 'rm -rf "$out" "$home"' EXIT
HOME=$home $run "$app" > "$out"
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status" >&2; cat "$out" >&2; exit 1; }
grep -v '^temporary: \|^outside: ' "$out" | diff -u "$expected" - || exit 1
fail=0
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] && { echo "temporary item left: $path" >&2; fail=1; }
done < <(sed -n 's/^temporary: //p' "$out")
outside=$(sed -n 's/^outside: //p' "$out")
[ -n "$outside" ] && [ -d "$outside/kept" ] || { echo "the folder outside is gone: $outside" >&2; fail=1; }
[ -n "$outside" ] && rm -rf "$outside"
# As an unprivileged user (root may write to any file), a read-only file is locked.
locked=$(mktemp -d)
chmod 755 "$locked"
echo data > "$locked/readonly"
chmod 444 "$locked/readonly"
# The unprivileged user runs a copy when the build folder is closed to it.
if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$app"; then
  cp "$app" "$locked/app" && chmod 755 "$locked/app" && app=$locked/app
fi
answer=$(FOLDER_ITEMS_LOCKED=$locked/readonly HOME=/tmp setpriv --reuid=65534 --regid=65534 --clear-groups $run "$app")
[ "$answer" = "read-only file: Locked 1, CreateBinaryFile nil" ] || { echo "read-only file: $answer" >&2; fail=1; }
[ "$(cat "$locked/readonly")" = data ] || { echo "the read-only file changed" >&2; fail=1; }
rm -rf "$locked"
exit $fail
