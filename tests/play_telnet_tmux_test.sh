#!/bin/sh
# Calls `make play-telnet`'s front with Debian's telnet client on tmux
# terminals: the title appears, a partial name typed with Enter is offered
# and Backspace erases,
# no byte of negotiation reaches either side, and a second caller at the
# same time gets another node (where, being the same patient, Glitch turns
# them away). Then a front that speaks UTF-8 for PLAYER="Velma Ortiz",
# called from a UTF-8 terminal: the caller is hers, and the title's box and
# block characters are shown as their glyphs. The demo host lives in a directory of its own (PLAY_DIR).
# Usage: play_telnet_tmux_test.sh <build directory>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
tmux_target=front
needs="the telnet front cannot be called here"
. "$source_dir/tests/tmux_harness.sh"
. "$source_dir/tests/tmux_terminals.sh"
need_tools "$needs" socat make telnet flock
need_utf8_locale
# socat cuts addresses at blanks, colons and commas; the demo host's path
# holds each.
play="$work/demo host, node:1"
cleanup_more() { wait_for_visits_to_end; }
fail_more() {
  if [ -f "$play/telnet.log" ]; then
    echo "--- telnet.log:"
    cat "$play/telnet.log"
  fi
}

# front T CHARSET [PLAYER]: the front on terminal T, on a port of its own
# ($port).
front() {
  front_charset=$2
  front_player=${3:-}
  front_on_free_ports "$1" start_front
}
start_front() {
  port=$(free_port)
  ready="call in with  telnet localhost $port"
  start "$front_terminal" \
    "make play-telnet BUILD='$build' PLAY_DIR='$play' PORT=$port CHARSET=$front_charset PLAYER='$front_player'"
}
# Neither raw negotiation bytes (IAC is ÿ in Latin-1) nor the marks of bytes
# a UTF-8 terminal could not read.
clean_screen() { ! screen "$1" | grep -qE 'ÿ|�'; }
node_busy() { ! flock -n "$play/host/NODE.$1.LCK" true; }

prompt="PresS AnY KeY To ContinuE"

# ---------------------------------------------------------------------------
# Code page 437, as a BBS terminal program shows it; here the text only.

front front ""
start caller1 "telnet localhost $port"
wait_for caller1 "$prompt"
wait_for caller1 "The Quorvex Asylum, East Wing"
# Whatever the client answered to the negotiation, none of it was a key:
# the title still waits for one.
sleep 1
on_screen caller1 "$prompt" || fail "the title went on without a key" caller1
node_busy 1 || fail "node 1 is not held by the first caller's visit" caller1
grep -q "Tess Whitfield" "$play/host/MODEM.1" || fail "MODEM.1 does not name the caller" caller1

keys caller1 x
wait_for caller1 "Your Command? [SE*]:"
keys caller1 e
wait_for caller1 "[BELTGR]:"
keys caller1 b
wait_for caller1 "Who are you shopping for? (full or partial name):"
# A slip mended with Backspace (the client sends DEL) and the name sent
# with its Enter in one piece, as a fast typist or a paste sends it.
keys caller1 B a r x BSpace n Enter
wait_for caller1 "Do you mean Barnaby Fuzz (Y/N)?"
on_screen caller1 "Barx" && fail "Backspace did not erase the slip" caller1
on_screen caller1 "BarnBarn" && fail "the typed name was echoed twice (the client echoes too)" caller1

# A second caller while the first is still in the shop: node 2. Every node
# of the demo calls in as the same patient, who is already inside on node 1:
# Glitch turns the second visit away, and it leaves without writing.
start caller2 "telnet localhost $port"
wait_for caller2 "$prompt"
node_busy 2 || fail "the second caller is not on node 2" caller2
on_screen caller2 "on another node. One of you at a time, please." ||
  fail "the same patient was let in on two nodes" caller2
for side in caller1 caller2; do
  clean_screen "$side" || fail "negotiation or unreadable bytes on the screen of $side" "$side"
done

# Both leave: the second with a key, the first hangs up from the client.
keys caller2 x
wait_for caller2 "Connection closed by foreign host."
keys caller1 C-]
wait_for caller1 "telnet>"
keys caller1 quit Enter
wait_for caller1 "[exit 0]"
wait_until "node 1 stayed busy after its caller hung up" caller1 eval '! node_busy 1'
wait_until "node 2 stayed busy after its caller left" caller2 eval '! node_busy 2'
players=$(tr -c '[:print:]' '\n' <"$play/data/PLAYERS.DAT" | grep -c 'Tessa Tumble' || true)
[ "$players" -ge 1 ] || fail "the caller's record is gone from the player file" front

# ---------------------------------------------------------------------------
# UTF-8: a front that sends glyphs, a caller on a UTF-8 terminal.

# This front's callers play as a BBS user whose name holds a blank.
front front8 utf-8 "Velma Ortiz"
start caller3 "telnet localhost $port"
wait_for caller3 "$prompt"
[ "$(head -n 1 "$play/host/MODEM.1" | tr -d '\r')" = "Velma Ortiz" ] ||
  fail "MODEM.1 does not name PLAYER's Velma Ortiz" caller3
row caller3 1 | grep -q '^ ╔═*╗$' || fail "no double frame on row 1 of the title" caller3
row caller3 23 | grep -q '^ ╚═*╝$' || fail "no double frame on row 23 of the title" caller3
on_screen caller3 "█" || fail "no block characters in the title" caller3
on_screen caller3 "«$prompt»" || fail "the key prompt's guillemets are not shown" caller3
clean_screen caller3 || fail "negotiation or unreadable bytes on the UTF-8 screen" caller3
# The title as the file draws it, on a terminal of its own: a byte eaten
# or added by the telnet layer would show as a difference.
start expected "printf '\\033[2J\\033[H'; '$build/cp437_to_utf8' <'$play/module/WIMBLEST.ANS'"
wait_for expected "[exit 0]"
screen expected | sed -n 1,23p >"$work/title-expected"
screen caller3 | sed -n 1,23p >"$work/title-caller"
cmp -s "$work/title-expected" "$work/title-caller" || {
  diff "$work/title-expected" "$work/title-caller" || true
  fail "the caller's title differs from the file's" caller3
}
keys caller3 x
wait_for caller3 "Your Command? [SE*]:"
keys caller3 '*'
wait_for caller3 "Connection closed by foreign host."
echo "PASSED: telnet callers of make play-telnet, two at a time, in code page 437 and UTF-8"
