#!/bin/sh
# Runs the system-log tests with a /dev/log of their own: /dev is overlaid in a
# private mount namespace, so the socket the test binds is seen by nobody else.
# Exits 77 (skipped) where the namespace or the overlay cannot be made.
#   run_with_private_syslog.sh RUNNER TEST-BINARY
runner=$1
binary=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/upper" "$scratch/work"
if ! unshare -m sh -c "mount -t overlay overlay -o lowerdir=/dev,upperdir=$scratch/upper,workdir=$scratch/work /dev" 2>/dev/null; then
  echo "skipped: /dev cannot be overlaid in a private mount namespace here"
  exit 77
fi
unshare -m sh -c '
  set -e
  mount -t overlay overlay -o lowerdir=/dev,upperdir=$3/upper,workdir=$3/work /dev
  VQ_PRIVATE_SYSLOG=1 "$1" "$2" --gtest_filter="PrivateSyslog*"
' sh "$runner" "$binary" "$scratch"
