#!/bin/sh
# Two boards run by one user, on tmux terminals: node 1 of each has a
# visit, both offered to the sysop's monitor in one socket directory; who
# is on lists both under their host directories; `wmbls-monitor 1` asks
# which board, and `--board` attaches to each (a second spelling of a host
# directory naming the same board). With nothing running, the monitor
# names the directory it looked in.
# Usage: monitor_boards_test.sh <build directory>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
. "$source_dir/tests/monitor_test_host.sh"
cleanup_more() { wait_for_visits_to_end; }

monitor() { WMBLS_RUNTIME_DIR="$rt" "$build/wmbls-monitor" "$@"; }

# Board A is the shared demo host; board B another demo host of its own.
board_a="$world"
board_b="$work/second board"
"$build/make_demo_host" "$board_b" "$source_dir" >/dev/null
host_a=$(cd "$board_a/host" && pwd -P)
host_b=$(cd "$board_b/host" && pwd -P)
node_files 1 "Tess Whitfield"
start_visit 1 callerA
world=$board_b
node_files 1 "Bob Harmsworth"
start_visit 1 callerB
world=$board_a
for side in A B; do
  wait_for "caller$side" "PresS AnY KeY To ContinuE"
  keys "caller$side" x
  wait_for "caller$side" "Your Command? [SE*]:"
done
sockets=$(find "$rt" -name 'node1-*' -type s | wc -l)
[ "$sockets" = 2 ] || fail "node 1 of two boards offers $sockets sockets: $(ls -A "$rt")"

# --- Who is on: both visits on node 1, each below its host directory.
monitor >"$work/who"
cat "$work/who"
[ "$(wc -l <"$work/who")" = 5 ] || fail "who is on does not list two boards: $(cat "$work/who")"
line='^ +1  %s +%s +outside +(30:00|29:[0-5][0-9]) +[0-9]+:[0-5][0-9]$'
grep -A1 -xF "$host_a:" "$work/who" | grep -qE "$(printf "$line" "Tess Whitfield" "Tessa Tumble")" ||
  fail "board A's visit is not listed below its host directory: $(cat "$work/who")"
grep -A1 -xF "$host_b:" "$work/who" | grep -qE "$(printf "$line" "Bob Harmsworth" "Barnaby Fuzz")" ||
  fail "board B's visit is not listed below its host directory: $(cat "$work/who")"
monitor --board "$board_b/host" >"$work/who-b"
[ "$(wc -l <"$work/who-b")" = 3 ] && grep -qxF "$host_b:" "$work/who-b" &&
  grep -qF "Bob Harmsworth" "$work/who-b" || fail "who is on of board B: $(cat "$work/who-b")"

# --- Node 1 without a board: two have it, so the monitor asks for one.
if monitor 1 >"$work/ask" 2>&1; then fail "attached to one of two boards unasked"; fi
grep -qF "node 1 runs on 2 boards; name one with --board <host directory>:" "$work/ask" &&
  grep -qxF "  $host_a: node 1" "$work/ask" && grep -qxF "  $host_b: node 1" "$work/ask" ||
  fail "the monitor does not ask which board: $(cat "$work/ask")"

# --- Each board's node 1 by --board: its own caller's screen and status.
status_of() { row "$1" 25 | grep -qF -- "$2"; }
start_monitor monA --board "'$board_a/host'" 1
wait_for monA "Your Command? [SE*]:"
wait_until "board A's monitor does not show Tessa Tumble" monA status_of monA "Tessa Tumble"
keys monA C-]
wait_for monA "[monitor exit 0]"
start_monitor monB --board "'$board_b/./host/'" 1
wait_for monB "Your Command? [SE*]:"
wait_until "board B's monitor does not show Barnaby Fuzz" monB status_of monB "Barnaby Fuzz"
keys monB e
wait_for callerB "Location: By the Sales Counter"
on_screen callerA "Location: By the Sales Counter" && fail "board B's keys reached board A" callerA
keys monB C-]
wait_for monB "[monitor exit 0]"

# --- The callers leave: no socket stays, and the monitor names where it
# looked for visits.
keys callerB r
wait_for callerB "Your Command? [SE*]:"
for side in A B; do
  keys "caller$side" "*"
  wait_for "caller$side" "[visit exit 0]"
  [ ! -s "$work/caller$side.err" ] || fail "the visit on board $side reported: $(cat "$work/caller$side.err")"
done
[ -z "$(ls -A "$rt")" ] || fail "sockets left behind: $(ls -A "$rt")"
monitor | grep -qxF "No visits are running in $rt." || fail "who is on with nothing running: $(monitor)"
if monitor --board "$board_a/host" 1 >"$work/none" 2>&1; then fail "attached to no visit"; fi
grep -qxF "wmbls-monitor: no visit runs on node 1 of the board $host_a (looked in $rt)." "$work/none" ||
  fail "attaching to no visit: $(cat "$work/none")"
echo "PASSED: two boards of one user, both on node 1, listed and attached with --board"
