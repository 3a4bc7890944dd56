#!/bin/sh
# make cluster: a board whose nodes run on two hosts sharing the host
# game's directory on a GlusterFS volume (docs/CLUSTER.md). Stands up three
# GlusterFS hosts in network namespaces on this machine (cluster_lib.sh), a
# replica-3 volume with the board's settings (or GlusterFS's own with
# CLUSTER_DEFAULTS=1), counts the locked updates of a counter from hosts 1
# and 2 that are kept, runs make load's callers with half the nodes on host
# 1 and half on host 2, each in that host's namespaces with the volume at
# the same path, kills host 2's brick a third of the way in and starts it
# again a third later, waits for the heal, and checks that the bricks are
# the same; prints the load's figures and ledger, the heal, how long a
# write takes on each side of a host cut off from the others, and what a
# write meets with two bricks gone. Tears everything down whatever happens.
#
#   cluster.sh <build directory>
#   CLUSTER_SECONDS (60)  the load's length    CLUSTER_NODES (99)  its nodes
#   CLUSTER_DEFAULTS=1    GlusterFS's default volume and mount settings
#   CLUSTER_ARGS          more arguments of the load (wmbls_load)
#   CLUSTER_CUT=0         leaves out cutting host 2 off (some 45 s)
#   CLUSTER_LIMIT (900)   seconds after which the run is stopped and undone
#
# Needs root, the GlusterFS server and client, FUSE and network namespaces;
# exits 77 saying what is missing without them. Exit status 0 when no
# locked update from the two hosts is lost, the ledger holds, the visits
# end as their callers meant, the heal ends and the bricks are the same.
set -u
# The whole run is bounded: at the limit it is stopped (SIGTERM) and undone.
if [ -z "${CLUSTER_BOUNDED:-}" ]; then
  CLUSTER_BOUNDED=1 exec timeout -k 60 "${CLUSTER_LIMIT:-900}" sh "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: cluster.sh <build directory>}" && pwd)
seconds=${CLUSTER_SECONDS:-60}
nodes=${CLUSTER_NODES:-99}
defaults=${CLUSTER_DEFAULTS:-0}

skip() {
  echo "cluster: skipped: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "needs root (network namespaces, FUSE mounts, glusterd)"
for command in glusterd gluster glusterfs ip nsenter unshare timeout flock; do
  command -v "$command" >/dev/null 2>&1 ||
    skip "$command is missing (tools/install-deps.sh installs glusterfs-server and glusterfs-client)"
done
{ [ -c /dev/fuse ] && : <>/dev/fuse; } 2>/dev/null || skip "FUSE is not available here (/dev/fuse)"
[ -x "$build/wmbls_load" ] || skip "$build/wmbls_load is not built"
probe="wmblsc$$-probe"
ip netns add "$probe" 2>/dev/null || skip "network namespaces cannot be made here"
ip netns del "$probe"

. "$here/cluster_lib.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/wmbls-cluster-XXXXXX") || exit 1
prefix="wmblsc$$"
board="$work/board"
status=1

finish() {
  trap - EXIT INT TERM HUP
  cluster_down
  if [ "$status" = 0 ]; then
    rm -rf "$work"
  else
    say "the bricks and the logs are kept in $work"
  fi
  exit "$status"
}
trap finish EXIT
trap 'say "stopped"; status=1; finish' INT TERM HUP

say "in $work, network namespaces $prefix-*"
setting="the board's settings"
[ "$defaults" = 1 ] && setting="GlusterFS's default settings"
say "three hosts, a replica-3 volume with $setting"
network_up
glusterd_up
volume_up
mounts_up
node_host_up 1
node_host_up 2
host1=$(cat "$work/host1.pid")
host2=$(cat "$work/host2.pid")

# Locked updates from two hosts: each of hosts 1 and 2 adds one to a counter
# 300 times, each time under the counter's lock, reading it and writing it
# back in place, as the module writes a record. A client that serves the
# other host's last write from its cache loses updates.
bump() {
  local i=0
  while [ "$i" -lt 300 ]; do
    flock "$1/counter.LCK" sh -c \
      'n=$(cat "$1/counter"); printf "%08d" $(expr "$n" + 1) | dd of="$1/counter" conv=notrunc status=none' \
      sh "$1"
    i=$((i + 1))
  done
}
printf '%08d' 0 >"$work/mnt1/counter"
begun=$(date +%s%N)
bump "$work/mnt1" &
bumper1=$!
bump "$work/mnt2" &
bumper2=$!
wait "$bumper1" "$bumper2"
ended=$(date +%s%N)
kept=$(expr "$(cat "$work/mnt1/counter")" + 0)
say "600 locked updates from two hosts: $kept kept, $((600000 / ((ended - begun) / 1000000 + 1))) a second"
updates_status=0
[ "$kept" = 600 ] || updates_status=1

half=$((nodes / 2))
[ "$half" -ge 1 ] || fail "CLUSTER_NODES must be 2 or more"
say "the load: nodes 1-$half on host 1, $((half + 1))-$nodes on host 2, $seconds s"
nsenter --mount="/proc/$host1/ns/mnt" "$build/wmbls_load" --nodes "$nodes" --seconds "$seconds" \
  --world "$board/load" --keep --expect-every-kind ${CLUSTER_ARGS:-} \
  --host "1-$half:$host1:$work/h1/wmbls-run" \
  --host "$((half + 1))-$nodes:$host2:$work/h2/wmbls-run" >"$work/load.out" 2>&1 &
load=$!
echo "$load" >>"$work/pids"

# Host 2's brick killed a third of the way in, started again a third later.
started() { grep -q '^The load starts' "$work/load.out"; }
wait_for 300 started || say "the load did not start"
third=$(((seconds + 2) / 3))
sleep "$third"
brick=$(brick_pid 2)
[ -n "$brick" ] && kill -KILL "$brick" && say "host 2's brick (pid $brick) killed"
sleep "$third"
gluster_cli 1 volume start "$volume" force >/dev/null && wait_for 60 bricks_online 3 &&
  say "host 2's brick started again"
wait "$load"
load_status=$?
[ "$updates_status" = 0 ] || load_status=1
cat "$work/load.out"

heal_start=$(date +%s)
healed() {
  [ -z "$(gluster_cli 1 volume heal "$volume" info | grep '^Number of entries:' | grep -v ': 0$')" ]
}
if wait_for 300 healed; then
  say "healed $(($(date +%s) - heal_start)) s after the load"
else
  say "the heal had not ended 300 s after the load"
  load_status=1
fi

# Each brick's files: name, kind, mode, size and contents (a directory's
# size is its own file system's, not the volume's); the volume's own
# directories (.glusterfs, and the heal's for entries removed while a brick
# was down), which no client sees, left out.
brick_list() {
  (cd "$work/h$1/brick" &&
    find . \( -path ./.glusterfs -o -path './.glusterfs-anonymous-inode-*' \) -prune -o \
      \( -type d -printf '%p d %m\n' \) -o -printf '%p %y %m %s\n' | sort &&
    find . \( -path ./.glusterfs -o -path './.glusterfs-anonymous-inode-*' \) -prune -o \
      -type f -print0 | sort -z | xargs -0r sha256sum)
}
for host in 1 2 3; do brick_list "$host" >"$work/brick$host.list"; done
files=$(grep -c ' f ' "$work/brick1.list")
if cmp -s "$work/brick1.list" "$work/brick2.list" && cmp -s "$work/brick1.list" "$work/brick3.list"; then
  say "the three bricks are the same: $files files"
else
  say "the bricks differ:"
  diff "$work/brick1.list" "$work/brick2.list" | head -20
  diff "$work/brick1.list" "$work/brick3.list" | head -20
  load_status=1
fi

# Host 2 cut off from the others: a write and flush on each side, timed.
# Host 1 keeps two bricks of three and goes on once the lost one's ping
# time-out has passed; host 2, alone with its brick, fails.
if [ "${CLUSTER_CUT:-1}" = 1 ]; then
  timed_write() {
    local begun ended result
    begun=$(date +%s%N)
    if result=$(dd if=/dev/zero of="$1" bs=240 count=1 conv=fsync 2>&1); then
      result="written"
    else
      result=$(echo "$result" | grep '^dd:' | head -n 1)
    fi
    ended=$(date +%s%N)
    echo "$(((ended - begun) / 1000000)) ms, $result" >"$2"
  }
  host_cut 2
  say "host 2 cut off from hosts 1 and 3"
  timed_write "$work/mnt1/after-the-cut" "$work/cut1" &
  writer1=$!
  timed_write "$work/mnt2/after-the-cut" "$work/cut2" &
  writer2=$!
  wait "$writer1" "$writer2"
  say "a write and flush on host 1 took $(cat "$work/cut1")"
  say "a write and flush on host 2 took $(cat "$work/cut2")"
  host_join 2
fi

# Two bricks of three gone: the volume stops taking writes.
kill -KILL $(brick_pid 2) $(brick_pid 3) 2>/dev/null
sleep 2
error=$(sh -c "echo x >'$work/mnt1/two-bricks-gone'" 2>&1)
say "a write with two bricks gone: ${error:-it was taken}"

status=$load_status
