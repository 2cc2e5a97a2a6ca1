#!/bin/sh
# Runs the sockets' namespace tests in a private network and mount namespace:
# first with only loopback up and a private hosts file, then again with one end
# of a veth pair given a documentation address. Exits 77 (skipped) where the
# namespaces cannot be made.
#   run_in_network_namespace.sh RUNNER TEST-BINARY
runner=$1
binary=$2
if ! unshare -n -m true 2>/dev/null; then
  echo "skipped: a private network namespace cannot be made here (unshare -n -m refused)"
  exit 77
fi
exec unshare -n -m sh -c '
  set -e
  runner=$1 binary=$2
  ip link set lo up
  # Multicast on loopback: the datagram tests join a group and hear themselves.
  ip link set lo multicast on
  ip route add 224.0.0.0/4 dev lo
  hosts=$(mktemp)
  printf "127.0.0.1 localhost\n::1 dual.test\n127.0.0.1 dual.test\n" > "$hosts"
  mount --bind "$hosts" /etc/hosts
  VQ_SOCKETS_NETNS=loopback "$runner" "$binary" --gtest_filter="NetworkNamespace*"
  ip link add vq0 type veth peer name vq1
  ip addr add 192.0.2.1/24 brd + dev vq0
  ip link set vq0 up
  ip link set vq1 up
  mac=$(ip -o link show vq0 | sed -n "s/.*link\/ether \([0-9a-f:]*\).*/\1/p")
  VQ_SOCKETS_NETNS=veth VQ_VETH_MAC=$mac "$runner" "$binary" --gtest_filter="NetworkNamespace*"
  rm -f "$hosts"
' sh "$runner" "$binary"
