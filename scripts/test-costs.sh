#!/usr/bin/env bash
# Writes tests/test-costs.txt, the costs scripts/test.sh gives CTest in a new
# build folder so that the long tests start first, from what CTest measured in
# build/native and build/i386 (Testing/Temporary/CTestCostData.txt).
#
#   scripts/test-costs.sh            from the folders' last runs
#   scripts/test-costs.sh --measure  runs every test of both configurations
#                                    afresh first (scripts/test.sh), the i386
#                                    ones under qemu-i386
#
# A test's cost is its seconds in the configuration where it takes longer, the
# i386 one measured under qemu-i386 (where the kernel refuses i386 programs, as
# on the machines that run the suite in CI, the tests run there). The file lists
# every test of at least $VQ_COST_FLOOR seconds (default 2: a loaded machine
# of two cores takes several times as long), longest first; the desktop tests
# among them are listed for the record only, as CTest orders a test with a COST
# property (theirs puts them first) by that, and those whose names carry their
# parameter's printout (which may hold addresses) are left out. It warns of the tests of
# the old file that the runs did not measure (a test that failed both of its
# runs, one left out of a partial run): they keep their old cost.
set -euo pipefail
cd "$(dirname "$0")/.."
root=build  # scripts/test.sh's folders
if [ "${1:-}" = --measure ]; then
  # Without cost data test.sh seeds each folder from the file with no runs
  # counted, so that its costs order the tests but the measured times replace
  # them whole.
  rm -f "$root"/{native,i386}/Testing/Temporary/CTestCostData.txt
  restore() { [ -f "$root/i386/CMakeCache.txt" ] && cmake -S . -B "$root/i386" -DVQ_I386_EMULATE=OFF >/dev/null; }
  trap restore EXIT
  VQ_CMAKE_ARGS=-DVQ_I386_EMULATE=ON scripts/test.sh || echo "test-costs: some tests failed; they keep their old costs" >&2
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--measure]" >&2
  exit 2
fi
emulated=1
if ! grep -q qemu "$root/i386/run" 2>/dev/null; then
  echo "test-costs: $root/i386 runs i386 programs natively; its times are not qemu-i386's and are left out (use --measure)" >&2
  emulated=0
fi
python3 - "$root" "${VQ_COST_FLOOR:-2}" tests/test-costs.txt "$emulated" <<'EOF'
import json, os, subprocess, sys

root, floor, out, emulated = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4] == "1"
complete = True  # whether every test program of both folders is built, so that all tests are listed

def tests(config):
    """The names of a configuration's tests."""
    global complete
    folder = os.path.join(root, config)
    if not os.path.isdir(folder):
        complete = False
        return set()
    listing = json.loads(subprocess.run(["ctest", "--show-only=json-v1"], cwd=folder, check=True,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout)
    names = {test["name"] for test in listing["tests"]}
    # A test program not built lists its tests as one placeholder.
    if any(name.endswith("_NOT_BUILT") for name in names):
        complete = False
    return names

def measured(config):
    """name -> seconds of the tests CTest has timed in this folder (runs counted)."""
    costs = {}
    path = os.path.join(root, config, "Testing", "Temporary", "CTestCostData.txt")
    if os.path.exists(path):
        for line in open(path):
            if line.startswith("---"):
                break  # the names of the tests that failed last follow
            parts = line.rsplit(None, 2)  # a name may hold spaces
            if len(parts) == 3 and int(parts[1]) > 0:
                costs[parts[0]] = float(parts[2])
    return costs

known = tests("native") | tests("i386")
times = {}
for config in ("native", "i386") if emulated else ("native",):
    for name, seconds in measured(config).items():
        if name in known and " " not in name:
            times[name] = max(times.get(name, 0.0), seconds)
old = {}
if os.path.exists(out):
    for line in open(out):
        parts = line.rsplit(None, 2)
        if len(parts) == 3:
            old[parts[0]] = float(parts[2])
# A test the folders do not list is gone only when they list every test.
unmeasured = sorted(n for n in old if (n in known or not complete) and " " not in n and n not in times)
for name in unmeasured:
    times[name] = old[name]
if unmeasured:
    print("test-costs: not measured, old cost kept: " + ", ".join(unmeasured), file=sys.stderr)
if not complete:
    print("test-costs: some test programs are not built (or a folder is missing): the tests they hold keep their "
          "old costs", file=sys.stderr)
kept = sorted(((s, n) for n, s in times.items() if s >= floor), key=lambda c: (-c[0], c[1]))
with open(out, "w") as f:
    for seconds, name in kept:
        f.write(f"{name} 1 {seconds:.1f}\n")
print(f"test-costs: {len(kept)} tests of at least {floor:g} s written to {out}", file=sys.stderr)
EOF
