#!/bin/sh
# `make play-telnet` and `make play-web` on ports that are taken: each
# stops with a word about the port and the variable that picks another,
# and never tells a caller where to call; on free ports the telnet front
# says where to call. The ports are taken by socat listeners of the
# test's own (skipped without socat). Nodes the launcher would not take
# (NODES=) stop a front just as early.
# Usage: play_ports_test.sh <build directory>
set -eu

build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
command -v socat >/dev/null 2>&1 || {
  echo "SKIPPED: socat is not installed"
  exit 77
}
work=$(mktemp -d)
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAILED: $*"
  exit 1
}
. "$source_dir/tests/free_port.sh"

# take: a listener of the test's own on a port ($port) until the test ends.
listener() {
  socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" /dev/null 2>"$work/take.log" &
  server=$!
}
take() {
  on_free_port listener "$work/take.log" || fail "the test's listener did not listen: $(cat "$work/take.log")"
  pids="$pids $server"
}

# front <telnet|web> <variables...>: the front with a demo host of its
# own, given a second at most to say where to call.
front() {
  which=$1
  shift
  status=0
  env BUILD="$build" PLAY_DIR="$work/play" "$@" timeout 5 sh "$source_dir/tools/play.sh" "$which" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
}

take
busy=$port
front telnet PORT="$busy"
[ "$status" = 1 ] || fail "play-telnet on a taken port ended with $status: $(cat "$work/out" "$work/err")"
grep -q "call in with" "$work/out" && fail "play-telnet on a taken port told where to call"
grep -qF "Port $busy (the telnet front's) is in use" "$work/err" && grep -qF "PORT=<port>" "$work/err" ||
  fail "play-telnet does not say the port is taken: $(cat "$work/err")"

# A free port: it says where to call and which nodes it hands out, and
# listens (ended by timeout); again on another when a test running at the
# same time took it meanwhile.
for attempt in 1 2 3 4 5; do
  free=$(free_port)
  front telnet PORT="$free" NODES=3-12
  grep -qE "is in use|Address already in use" "$work/err" || break
done
grep -qF "call in with  telnet localhost $free" "$work/out" ||
  fail "play-telnet on a free port did not say where to call: $(cat "$work/out" "$work/err")"
grep -qF "Each caller gets a free node of 3 to 12" "$work/out" ||
  fail "play-telnet with NODES=3-12 did not say which nodes: $(cat "$work/out" "$work/err")"

# Nodes the launcher would not take stop either front before it listens.
for which in telnet web; do
  for nodes in 0-5 1-100 abc "1-8 2"; do
    front "$which" PORT="$(free_port)" WEB_PORT="$(free_port)" NODES="$nodes"
    [ "$status" = 2 ] && grep -qF "NODES=$nodes: give the nodes as FIRST-LAST within 1-99" "$work/err" ||
      fail "play-$which with NODES=$nodes: $status, $(cat "$work/out" "$work/err")"
    grep -q "call in with\|Open " "$work/out" && fail "play-$which with NODES=$nodes told where to call"
  done
done

# The web front's two ports, each taken in turn.
if command -v websocketd >/dev/null 2>&1 && { command -v nginx >/dev/null 2>&1 || [ -x /usr/sbin/nginx ]; }; then
  take
  web=$port
  board=$(free_port)
  front web WEB_PORT="$web" BOARD_PORT="$board"
  [ "$status" = 1 ] && grep -qF "Port $web (the web page's) is in use" "$work/err" &&
    grep -qF "WEB_PORT=<port>" "$work/err" ||
    fail "play-web on a taken page port: $status, $(cat "$work/out" "$work/err")"
  grep -q "Open " "$work/out" && fail "play-web on a taken port told where to call"
  take
  board=$port
  web=$(free_port)
  front web WEB_PORT="$web" BOARD_PORT="$board"
  [ "$status" = 1 ] && grep -qF "Port $board (the board's, behind the page) is in use" "$work/err" &&
    grep -qF "BOARD_PORT=<port>" "$work/err" ||
    fail "play-web on a taken board port: $status, $(cat "$work/out" "$work/err")"
else
  echo "note: websocketd or nginx missing; the web front's ports were not tried"
fi
echo "PASSED: the demo's fronts refuse taken ports and nodes the launcher would not take before they tell where to call"
