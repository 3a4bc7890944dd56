# The pieces of make cluster's board, for tools/cluster/cluster.sh and its
# test: three GlusterFS "hosts" in network namespaces of their own on one
# machine, joined by a bridge in a fourth, each with its own glusterd
# (working directory, run directory, socket and address of its own), a
# replica-3 volume with a brick on each, the volume mounted (FUSE) by hosts
# 1 and 2, and for each of those a set of namespaces (network, mount, UTS
# and PID) in which the volume is seen at one path, as on two machines.
# Everything made is noted in $work and undone by cluster_down, whatever
# happened; nothing of the machine's own glusterd is used or touched.
#
# Set before use: work (an empty directory), prefix (names of the
# namespaces), defaults (1: GlusterFS's settings; else the board's).

subnet=10.213.37
volume=board
# The settings a board needs (docs/CLUSTER.md): no cache that serves a file
# another client has changed, and no eager lock that stalls the next writer.
volume_options="performance.quick-read off
performance.open-behind off
performance.stat-prefetch off
cluster.eager-lock off"
mount_options="direct-io-mode=enable,attribute-timeout=0,entry-timeout=0,negative-timeout=0"

say() { echo "cluster: $*"; }
fail() { echo "cluster: FAILED: $*" >&2; exit 1; }

# Runs a command in host $1's network.
in_host() {
  local ns="$prefix-$1"
  shift
  nsenter --net="/run/netns/$ns" "$@"
}

gluster_cli() {
  local host=$1
  shift
  in_host "$host" timeout 120 gluster --mode=script --glusterd-sock="$work/h$host/run/glusterd.socket" \
    --log-file="$work/h$host/log/cli.log" "$@"
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local tries=$(($1 * 4))
  shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.25
  done
}

network_up() {
  local host
  ip netns add "$prefix-sw" && echo "$prefix-sw" >>"$work/netns"
  ip -n "$prefix-sw" link add br0 type bridge
  ip -n "$prefix-sw" link set br0 up
  for host in 1 2 3; do
    ip netns add "$prefix-$host" && echo "$prefix-$host" >>"$work/netns"
    ip link add "h$host" netns "$prefix-$host" type veth peer name "p$host" netns "$prefix-sw"
    ip -n "$prefix-sw" link set "p$host" master br0 up
    ip -n "$prefix-$host" addr add "$subnet.$host/24" dev "h$host"
    ip -n "$prefix-$host" link set "h$host" up
    ip -n "$prefix-$host" link set lo up
  done
}

# A host cut off from the others, and joined again.
host_cut() { ip -n "$prefix-sw" link set "p$1" down; }
host_join() { ip -n "$prefix-sw" link set "p$1" up; }

glusterd_up() {
  local host dir
  for host in 1 2 3; do
    dir="$work/h$host"
    mkdir -p "$dir/lib" "$dir/run" "$dir/log" "$dir/brick"
    cat >"$dir/glusterd.vol" <<VOL
volume management
    type mgmt/glusterd
    option working-directory $dir/lib
    option run-directory $dir/run
    option glusterd-sockfile $dir/run/glusterd.socket
    option transport-type socket
    option transport.socket.keepalive-time 10
    option transport.socket.keepalive-interval 2
    option transport.socket.read-fail-log off
    option transport.socket.bind-address $subnet.$host
    option transport.socket.listen-port 24007
    option ping-timeout 0
    option event-threads 1
    option max-port 60999
end-volume
VOL
    in_host "$host" glusterd -f "$dir/glusterd.vol" -p "$dir/glusterd.pid" \
      -l "$dir/log/glusterd.log" ${GLUSTERD_LOG_LEVEL:+-L $GLUSTERD_LOG_LEVEL} || fail "glusterd of host $host did not start"
    wait_for 30 gluster_cli "$host" peer status || fail "glusterd of host $host does not answer"
  done
  for host in 2 3; do
    gluster_cli 1 peer probe "$subnet.$host" >/dev/null || fail "host 1 cannot probe host $host"
  done
  connected() { [ "$(gluster_cli 1 peer status | grep -c 'Peer in Cluster (Connected)')" = 2 ]; }
  wait_for 60 connected || fail "the peers did not join"
}

volume_up() {
  gluster_cli 1 volume create "$volume" replica 3 "$subnet.1:$work/h1/brick" \
    "$subnet.2:$work/h2/brick" "$subnet.3:$work/h3/brick" force >/dev/null ||
    fail "the volume was not made"
  if [ "$defaults" != 1 ]; then
    echo "$volume_options" | while read -r option value; do
      gluster_cli 1 volume set "$volume" "$option" "$value" >/dev/null || fail "cannot set $option"
    done
  fi
  gluster_cli 1 volume start "$volume" >/dev/null || fail "the volume did not start"
  wait_for 60 bricks_online 3 || fail "the bricks did not come up"
}

# How many bricks are online is $1.
bricks_online() {
  [ "$(gluster_cli 1 volume status "$volume" detail | grep -c '^Online *: Y')" = "$1" ]
}

# The pid of host $1's brick, from the file its glusterd keeps it in.
brick_pid() {
  cat "$work/h$1/run/vols/$volume/"*-brick.pid 2>/dev/null
}

# Hosts 1 and 2 mount the volume, each through its own glusterd; the mounts
# are made from the machine's mount namespace, so that they are seen here.
mounts_up() {
  local host options
  for host in 1 2; do
    mkdir -p "$work/mnt$host"
    options="log-file=$work/h$host/log/mount.log"
    [ "$defaults" = 1 ] || options="$mount_options,$options"
    in_host "$host" mount -t glusterfs -o "$options" "$subnet.$host:/$volume" "$work/mnt$host" ||
      fail "host $host cannot mount the volume"
    echo "$work/mnt$host" >>"$work/mounts"
  done
}

# The namespaces of a node host: host $1's network, a mount namespace in
# which its mount is seen at $board, its own host name and process ids.
# Their first process (the unshare, whose children are in the new PID
# namespace) is noted in $work/host<n>.pid.
node_host_up() {
  local host=$1 pid
  mkdir -p "$board"
  # Started straight, not through a function, so that $! is the unshare.
  nsenter --net="/run/netns/$prefix-$host" unshare --mount --uts --pid --fork --kill-child \
    --propagation private sh -c \
    "hostname board-host-$host && mount --bind '$work/mnt$host' '$board' && exec sleep 100000" &
  pid=$!
  echo "$pid" >"$work/host$host.pid"
  echo "$pid" >>"$work/pids"
  bound() { grep -q " $board " "/proc/$pid/mountinfo"; }
  wait_for 10 bound || fail "host $host's namespaces were not made"
}

# Every process in the network namespaces made, by pid: the FUSE clients,
# the bricks, the heal daemons and the glusterds.
cluster_pids() {
  local ns
  [ -f "$work/netns" ] && while read -r ns; do ip netns pids "$ns" 2>/dev/null; done <"$work/netns"
}

cluster_down() {
  local mounted ns
  [ -n "${work:-}" ] && [ -d "$work" ] || return 0
  # The nodes' hosts and the load first (the end of a PID namespace's first
  # process ends all of it), then the mounts, then the daemons.
  [ -f "$work/pids" ] && kill_all "$(cat "$work/pids")"
  [ -f "$work/mounts" ] && while read -r mounted; do umount -l "$mounted" 2>/dev/null; done <"$work/mounts"
  kill_all "$(cluster_pids)"
  [ -f "$work/netns" ] && while read -r ns; do ip netns del "$ns" 2>/dev/null; done <"$work/netns"
  rm -f "$work/netns" "$work/mounts" "$work/pids"
}

# Ends the processes $1 (pids), asked first, then by force.
kill_all() {
  local pids=$1 signal alive pid
  for signal in TERM KILL; do
    alive=""
    for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive="$alive $pid"; done
    [ -n "$alive" ] || return 0
    # shellcheck disable=SC2086
    kill -s "$signal" $alive 2>/dev/null
    # shellcheck disable=SC2086
    [ "$signal" = KILL ] || wait_for 5 none_alive $alive
  done
}
none_alive() {
  local pid
  for pid in "$@"; do kill -0 "$pid" 2>/dev/null && return 1; done
  return 0
}
