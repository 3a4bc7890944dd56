#!/bin/sh
# Who is on, board-wide: the board's host directory shared with another
# host, whose visits hold their node locks (NODE.<n>.LCK) there. The
# monitor runs in a PID namespace of its own with its own /proc (this
# host: root only), so that the locks of the processes outside, as those
# of another machine, are not among this host's; this host's visits on
# nodes 1 and 2 are listed as they are, node 7 held outside as busy on
# another host with the caller its modem file names, node 3 held inside
# (this host's launcher, its visit not answering) and node 4 free are not.
# Usage: monitor_hosts_test.sh <build directory>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null 2>&1 || ! command -v flock >/dev/null 2>&1; then
  echo "skipped: this host's PID namespace needs root, unshare and flock"
  exit 77
fi
. "$source_dir/tests/monitor_test_host.sh"
holder=""
cleanup_more() {
  [ -n "$holder" ] && release "$holder"
  wait_for_visits_to_end
}

node_files 1 "Tess Whitfield"
node_files 2 "Bob Harmsworth"
node_files 7 "Velma Ortiz"
for node in 1 2; do start_visit $node; done
for node in 1 2; do
  wait_until "no socket for node $node" "caller$node" socket_of $node
  wait_for "caller$node" "PresS AnY KeY To ContinuE"
done
host="$world/host"
: >"$host/NODE.4.LCK"
# hold <lock file>: a process holding the lock (flock, as wmbls-launch
# does; the kernel lists the process that took it) until `release <pid>`;
# its pid in $held.
hold() {
  flock -o "$1" sleep 120 >/dev/null 2>&1 &
  held=$!
}
release() { kill $(pgrep -P "$1") "$1" 2>/dev/null; }
hold "$host/NODE.7.LCK"
holder=$held
node7_held() { ! flock -n "$host/NODE.7.LCK" true; }
wait_until "node 7's lock was not taken" caller1 node7_held

# who_here [<argument>...]: who is on, from this host's own namespace, with
# node 3's lock held in it.
who_here() {
  unshare --pid --fork --mount-proc sh -c \
    "flock -o '$host/NODE.3.LCK' sleep 30 >/dev/null 2>&1 & until ! flock -n '$host/NODE.3.LCK' true; do sleep 0.05; done
     WMBLS_RUNTIME_DIR='$rt' '$build/wmbls-monitor' $*; status=\$?; kill \$!; exit \$status"
}
line='^ +%s  %s +%s +%s +(30:00|29:[0-5][0-9]) +[0-9]+:[0-5][0-9]$'
for arguments in "" "--board $host"; do
  who_here $arguments >"$work/who"
  cat "$work/who"
  [ "$(wc -l <"$work/who")" = 5 ] || fail "who is on ($arguments) has not five lines" caller1
  grep -qE "$(printf "$line" 1 "Tess Whitfield" "Tessa Tumble" title)" "$work/who" &&
    grep -qE "$(printf "$line" 2 "Bob Harmsworth" "Barnaby Fuzz" title)" "$work/who" ||
    fail "who is on ($arguments) lacks this host's visits" caller1
  grep -qE '^ +7  Velma Ortiz +on another host$' "$work/who" ||
    fail "who is on ($arguments) does not list node 7 on another host" caller1
  [ "$(sed -n 5p "$work/who" | grep -cE '^ +7  ')" = 1 ] ||
    fail "node 7 is not listed after this host's visits" caller1
  ! grep -qE '^ +[34]  ' "$work/who" || fail "who is on lists node 3 or 4" caller1
done

# Another board asked for, with no visit here: its nodes busy elsewhere.
other="$work/other board"
mkdir -p "$other"
printf 'Rex Doyle\r\n1\r\n' >"$other/MODEM.12"
hold "$other/NODE.12.LCK"
other_holder=$held
until ! flock -n "$other/NODE.12.LCK" true; do sleep 0.05; done
who_here --board "'$other'" >"$work/who-other"
release "$other_holder"
cat "$work/who-other"
[ "$(wc -l <"$work/who-other")" = 3 ] && grep -qE '^ +12  Rex Doyle +on another host$' "$work/who-other" ||
  fail "the other board's node 12 is not listed" caller1

# The other host's visit ends: node 7 is free again.
release "$holder"
holder=""
wait_until "node 7's lock was not let go" caller1 eval '! node7_held'
who_here >"$work/who"
cat "$work/who"
! grep -qE '^ +7  ' "$work/who" || fail "node 7 is still listed once free" caller1
echo "PASSED: who is on lists this host's visits and the nodes busy on other hosts"
