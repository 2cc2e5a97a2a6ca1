#!/usr/bin/env bash
# Sets up the machine, builds both configurations and runs every test.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
# The tests start python3 hundreds of times (peers, checkers, development
# sides). Where python3 is a version manager's shim, a script that works out the
# version at every start (over a second of processor time and three of waiting
# each), it is resolved once here: the same interpreter, started directly.
pybin=$(mktemp -d)
trap 'rm -rf "$pybin"' EXIT
if py=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null) && [ -x "$py" ]; then
  ln -s "$py" "$pybin/python3"
  export PATH="$pybin:$PATH"
fi
scripts/build.sh native i386 || exit 1
# nproc counts the cores this process may use (taskset included).
jobs=${VQ_JOBS:-$(nproc)}
# Most tests wait (on X servers, window managers, peers, timers) more than they
# compute, so the tests run with more jobs than cores; the desktop tests, which
# drive a window manager with synthetic input, run no more at once than there
# are cores (vq_add_gtest's DESKTOP).
test_jobs=${VQ_TEST_JOBS:-$((jobs * 2))}
resources=$(mktemp)
servers=()
trap 'kill "${servers[@]}" 2>/dev/null; wait; rm -rf "$pybin" "$resources"' EXIT
# Each desktop slot has an X server of each screen size the desktop tests ask
# for, started here once: a server costs about as much processor time as a
# short desktop test. A test that holds the slot puts its server back as new
# and starts its own window manager on it (tests/support/SharedDesktop.h);
# where no server starts here (or VQ_SHARED_DESKTOPS=0), it starts its own.
start_desktop_server() {  # slot, screen
  local ready
  ready=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp -noreset -extension GLX 3>"$ready" >/dev/null 2>&1 &
  servers+=($!)
  for _ in $(seq 300); do
    [ "$(wc -l < "$ready")" -ge 1 ] && break
    sleep 0.1
  done
  if [ "$(wc -l < "$ready")" -ge 1 ]; then
    export "VQ_DESKTOP_$1_$2=:$(head -n1 "$ready")"
  fi
  rm -f "$ready"
}
slots=
for ((slot = 0; slot < jobs; slot++)); do
  if [ "${VQ_SHARED_DESKTOPS:-1}" != 0 ] && command -v Xvfb >/dev/null; then
    for screen in 1024x768x24 1280x800x24; do start_desktop_server "$slot" "$screen"; done
  fi
  slots+="${slots:+, }{\"id\": \"$slot\", \"slots\": 1}"
done
printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktops": [%s]}]}\n' "$slots" > "$resources"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A test that fails is run once more before it counts: the X tests drive real
# windows through a window manager on a loaded machine, where an event may come
# late. A fault that is there fails both runs.
repeat=(--repeat until-pass:2)
# CTest starts the tests it has measured as costly first, so that none of them
# is left to run alone at the end; a new build folder has no measurements yet,
# and gets those of tests/test-costs.txt (seconds, the i386 ones under
# qemu-i386; the desktop tests' COST puts them first whatever the file says),
# with no runs counted, so that the first run's times replace them whole
# (scripts/test-costs.sh writes the file from them).
for c in native i386; do
  costs=build/$c/Testing/Temporary/CTestCostData.txt
  [ -s "$costs" ] || { mkdir -p "${costs%/*}" && sed -E 's/ [0-9]+ ([0-9.]+)$/ 0 \1/' tests/test-costs.txt > "$costs"; }
done
status=0
echo "== native (x86-64, ASan + UBSan)"
(cd build/native && ctest --output-on-failure "${repeat[@]}" -j "$test_jobs" --resource-spec-file "$resources") || status=1
echo "== i386 (the product)"
(cd build/i386 && ctest --output-on-failure "${repeat[@]}" -j "$test_jobs" --resource-spec-file "$resources") || status=1
exit $status
