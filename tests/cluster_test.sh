#!/bin/sh
# make cluster's short form, for make test: the nodes of two hosts on a
# GlusterFS volume for 20 s, one brick killed and started again; the
# ledger holds, the heal ends, the bricks are the same, a write with two
# bricks gone fails, and nothing of the run is left (namespaces, mounts,
# daemons). Skipped (77), saying why, without root, GlusterFS, FUSE or
# network namespaces.
# Usage: cluster_test.sh <build directory>
set -u
build=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail() {
  echo "FAILED: $*"
  cat "$out"
  exit 1
}
CLUSTER_SECONDS=20 CLUSTER_NODES=8 CLUSTER_LIMIT=300 CLUSTER_CUT=0 CLUSTER_ARGS="--kills 20 --hangups 20" \
  sh "$source_dir/tools/cluster/cluster.sh" "$build" >"$out" 2>&1
status=$?
if [ "$status" = 77 ]; then
  cat "$out"
  exit 77
fi

# What the run made, by the names it gave them.
work=$(sed -n 's/^cluster: in \(.*\), network namespaces \(.*\)-\*$/\1/p' "$out")
prefix=$(sed -n 's/^cluster: in \(.*\), network namespaces \(.*\)-\*$/\2/p' "$out")
[ -n "$work" ] && [ -n "$prefix" ] || fail "the run did not name its directory and namespaces"
! ip netns list | grep -q "^$prefix-" || fail "network namespaces of the run are left: $(ip netns list)"
! grep -q " $work/" /proc/mounts || fail "mounts of the run are left: $(grep " $work/" /proc/mounts)"
# (A pattern that its own command line does not match.)
left=$(grep -l -s "$work/[hmb]" /proc/[0-9]*/cmdline | sed 's|/proc/\([0-9]*\)/cmdline|\1|')
[ -z "$left" ] || fail "processes of the run are left: $(for pid in $left; do tr '\0' ' ' <"/proc/$pid/cmdline"; echo; done)"
[ "$status" = 0 ] || fail "make cluster's short form failed (status $status)"
for line in "600 locked updates from two hosts: 600 kept" "Conservation holds." "host 2's brick (pid [0-9]*) killed" "host 2's brick started again" \
  "healed [0-9]* s after the load" "the three bricks are the same: [0-9]* files" \
  "a write with two bricks gone: .*Transport endpoint is not connected" \
  "nodes 1-4 on host 1, 5-8 on host 2"; do
  grep -q "$line" "$out" || fail "the run did not say \"$line\""
done
grep -q "faults  *0$" "$out" || fail "the ledger found faults"
grep "^  visits\|^  file calls\|healed\|bricks are" "$out"
echo "PASSED: the board on two hosts, a brick killed and healed"
