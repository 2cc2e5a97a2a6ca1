#!/usr/bin/env bash
# The host finds its own executable (and so the image in it) when started
# through a chain of symbolic links, one of them relative, and by bare name
# through PATH.
#   found_by_name.sh <program> <emulator or ""> <expected output>
set -eu
program=$1 emulator=$2 expected=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/bin" "$dir/links"
cp "$program" "$dir/bin/app"
ln -s ../bin/app "$dir/links/relative"
ln -s "$dir/links/relative" "$dir/links/absolute"
run() {  # argv0, then the file to execute
  if [ -n "$emulator" ]; then $emulator -0 "$1" "$2"; else (exec -a "$1" "$2"); fi
}
cd "$dir"
diff -u "$expected" <(run "$dir/links/absolute" "$dir/links/absolute")
diff -u "$expected" <(PATH="$dir/links:$PATH" run absolute "$dir/links/absolute")
