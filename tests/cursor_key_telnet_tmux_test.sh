#!/bin/sh
# A telnet caller presses Down at the counter's prompt (Debian's telnet
# client on a tmux terminal, through `make play-telnet`'s front): the arrow
# is one key that is no command, so the caller sees the not-a-feature line
# once and is not asked whom they are shopping for. The demo host lives in
# a directory of the test's own, the front on a free port.
# Usage: cursor_key_telnet_tmux_test.sh <build directory>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
tmux_target=front
needs="the telnet front cannot be called here"
. "$source_dir/tests/tmux_harness.sh"
. "$source_dir/tests/tmux_terminals.sh"
need_tools "$needs" socat make telnet
play="$work/demo"
cleanup_more() { wait_for_visits_to_end; }
# A make of its own, as typed in a shell, not a part of an outer make.
unset MAKEFLAGS MFLAGS MAKELEVEL

start_front() {
  port=$(free_port)
  ready="call in with  telnet localhost $port"
  start front "make play-telnet BUILD='$build' PLAY_DIR='$play' PORT=$port"
}
front_on_free_ports front start_front

not_a_feature="That doesn't appear to be a feature"
start caller "telnet localhost $port"
wait_for caller "PresS AnY KeY To ContinuE"
keys caller x
wait_for caller "Your Command? [SE*]:"
keys caller e
wait_for caller "[BELTGR]:"
keys caller Down
wait_for caller "$not_a_feature"
# Time enough for the rest of the sequence to have been read as keys.
sleep 1
count=$(screen caller | grep -cF "$not_a_feature" || true)
[ "$count" -eq 1 ] || fail "Down gave $count not-a-feature lines" caller
on_screen caller "Who are you shopping for?" && fail "Down was read as B: the gift question came" caller
[ "$(screen caller | grep -cF '[BELTGR]:')" -eq 2 ] || fail "no second prompt at the counter" caller
keys caller r
wait_for caller "Your Command? [SE*]:"
keys caller '*'
wait_for caller "Connection closed by foreign host."
echo "PASSED: Down at the counter's prompt is one key that is no command"
