#!/bin/sh
# Tries the demo host the way a new user does, through tmux: `make play`
# on a terminal that starts at 80x24 and is then made 80x25; then
# `make play-remote` (the sysop's screen, 80x25) and `make call` (the
# caller's terminal, 80x24) side by side, twice (the second call hangs up
# with Ctrl-]); then `make play-fresh`. The demo host lives in a directory
# of its own (PLAY_DIR): each target is checked to have used it, and the
# source tree's play/, which the developer may be playing in meanwhile, is
# never looked at.
# Usage: play_tmux_test.sh <build directory>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
tmux_target=local
needs="the demo cannot be played here"
. "$source_dir/tests/tmux_harness.sh"
. "$source_dir/tests/tmux_terminals.sh"
need_tools "$needs" socat make
need_utf8_locale
# socat cuts addresses at blanks, colons and commas; the demo host's path
# holds each.
play="$work/demo host, node:1"
# Ending tmux hangs up on what still runs in it; a visit then saves the
# caller's record, so the demo host is removed only once it has ended.
cleanup_more() { wait_for_visits_to_end; }

t() { tmux_ "$@"; }
# Runs a make target in the source tree on a tmux terminal of its own, of
# the given size; the terminal stays after the command has ended and shows
# its exit status.
start() {
  name=$1
  columns=$2
  lines=$3
  target=$4
  t new-session -d -s "$name" -x "$columns" -y "$lines" -c "$source_dir" \
    "make $target BUILD='$build' PLAY_DIR='$play'; echo \"[exit \$?]\"; sleep 120"
}

prompt="PresS AnY KeY To ContinuE"
# The title screen: the frame on rows 1 to 23, the key prompt on row 24.
title_shown() {
  row "$1" 1 | grep -q '^ ╔═*╗$' || return 1
  row "$1" 23 | grep -q '^ ╚═*╝$' || return 1
  row "$1" 24 | grep -qF "$prompt"
}
check_title() {
  wait_for "$1" "$prompt"
  title_shown "$1" || fail "the title screen is not on rows 1 to 23 of $1" "$1"
  screen "$1" | sed -n 1,23p >"$work/title-$1"
}

# ---------------------------------------------------------------------------
# make play: a local visit on node 0.

# Begun on 80x24, the usual size of a new terminal window: the script asks
# for a larger one before the sysop's screen of 25 rows is drawn.
start local 80 24 play
wait_for local "the sysop's screen needs 25 and 80"
t resize-window -t local -x 80 -y 25
keys local Enter
check_title local
row local 25 | grep -qF "Tessa Tumble" || fail "no status line with the caller on row 25" local
row local 25 | grep -qF "^T = Chat" || fail "no chat key on the status line" local
[ -f "$play/host/QUORVEX.CFG" ] || fail "the demo host was not laid out in PLAY_DIR" local

keys local x
wait_for local "Your Command? [SE*]:"
on_screen local "Location: Outside the Shop" || fail "not outside the shop after the title" local
keys local e
wait_for local "Location: By the Sales Counter"
wait_for local "[BELTGR]:"
keys local r
wait_until "R at the counter did not lead back outside" local gone local "By the Sales Counter"
wait_for local "[SE*]:"
keys local '*'
wait_for local "[exit 0]"
on_screen local "--- What the visit changed for Tessa Tumble (Tess Whitfield, record 1) ---" ||
  fail "no summary after the visit" local
on_screen local "Crazy Bucks on hand" || fail "the summary shows no money" local
[ "$(t display-message -p -t local '#{alternate_on}')" = 0 ] ||
  fail "the terminal was left in the alternate screen" local
gone local "Your Command?" || fail "the shop's screen is still shown" local
# The summary of the last visit again: on 80x24 it is written out whole;
# on a terminal too small for it, it is paged, the rest after a key.
summary_on() {
  t new-session -d -s "$1" -x 80 -y "$2" -c "$source_dir" \
    "PLAY_DIR='$play' BUILD='$build' sh tools/play.sh summary; echo \"[exit \$?]\"; sleep 120"
}
summary_on full 24
wait_for full "[exit 0]"
on_screen full "--- What the visit changed for Tessa Tumble" || fail "the summary does not fit" full
on_screen full "Deliveries waiting with Glitch" || fail "the summary lacks its end" full
summary_on small 8
wait_for small "--- What the visit changed for Tessa Tumble"
sleep 0.5
gone small "[exit" || fail "a summary longer than the screen was not paged" small
gone small "Deliveries waiting with Glitch" || fail "the summary ran past the first screen" small
keys small q
wait_for small "[exit 0]"

# ---------------------------------------------------------------------------
# make play-remote and make call: node 1, the caller on a pseudo-terminal.

start sysop 80 25 play-remote
wait_for sysop "Node 1 is waiting for its caller"
[ -e "$play/line-module" ] && [ -e "$play/line-caller" ] ||
  fail "play-remote did not make its line in PLAY_DIR" sysop
start caller 80 24 call
check_title sysop
check_title caller
for side in sysop caller; do
  cmp -s "$work/title-local" "$work/title-$side" || {
    echo "FAILED: the title screen differs between the local visit and the $side:"
    diff "$work/title-local" "$work/title-$side" || true
    exit 1
  }
done
row sysop 25 | grep -qF "Tessa Tumble" || fail "no status line on the sysop's screen" sysop

keys caller x
wait_for caller "Your Command? [SE*]:"
wait_for sysop "Your Command? [SE*]:"
keys sysop C-t
wait_for caller "Doctor Hammer has broken in to chat with you!"
keys sysop -l "hello caller"
wait_for caller "hello caller"
# A modern terminal sends delete for Backspace; in chat it takes back the
# last character shown.
keys caller -l "hi sysopq"
keys caller BSpace
keys caller -l "!"
wait_for sysop "hi sysop!"
on_screen sysop "⌂" && fail "delete showed as a character in the chat" sysop
keys sysop C-t
wait_until "the second Ctrl-T did not end the chat" caller gone caller "Doctor Hammer"
wait_for caller "[SE*]:"
# A name typed with a slip, taken back with Backspace, and its Enter, all
# sent in one piece: the name field gets the whole of it.
keys caller e
wait_for caller "[BELTGR]:"
keys caller b
wait_for caller "Who are you shopping for?"
keys caller Rx BSpace ex Enter
wait_for caller "Do you mean Rex Glover (Y/N)?"
keys caller y
wait_for caller "Buying a Gift for Rex Glover"
keys caller 0
wait_for caller "[BELTGR]:"
keys caller r
wait_until "R at the counter did not lead back outside" caller gone caller "By the Sales Counter"
wait_for caller "[SE*]:"
keys caller '*'
wait_for sysop "[exit 0]"
on_screen sysop "--- What the visit changed for Tessa Tumble" ||
  fail "no summary on the sysop's screen" sysop
wait_for caller "[exit 0]"
# The caller's terminal is the shell's again: its own colours, and the
# lines after the visit each on a row of their own.
screen caller | grep -qx "Hung up." || fail "no line of its own after the hang-up" caller
screen caller | grep -qx '\[exit 0\]' || fail "the shell's line does not start in column 1" caller
# tmux writes the colours of the screen as a stream of changes, the first
# cell of the screen onwards: the last change before the lines after the
# visit must take the colours back to the terminal's own.
changes=$(t capture-pane -p -e -t caller |
  awk '/Hung up\./ { sub(/Hung up\..*/, ""); print; exit } { print }' |
  grep -ao "$(printf '\033')\[[0-9;]*m" | sed 's/^.//' || true)
if [ -n "$changes" ]; then
  after_reset=$(printf '%s\n' "$changes" |
    awk '$0 == "[0m" { seen = 1; rest = ""; next } { rest = rest $0 } END { print (seen ? rest : "none") }')
  case "$after_reset" in
    "" | "[39m" | "[49m" | "[39m[49m" | "[49m[39m") ;;
    *) fail "the lines after the visit are still in the visit's colours ($after_reset)" caller ;;
  esac
fi

# A second call, hung up with Ctrl-]: the visit on node 1 ends as well.
start sysop2 80 25 play-remote
wait_for sysop2 "Node 1 is waiting for its caller"
start caller2 80 24 call
wait_for caller2 "$prompt"
keys caller2 x
wait_for caller2 "Your Command? [SE*]:"
keys caller2 C-]
wait_for caller2 "[exit 0]"
wait_for sysop2 "[exit 0]"
on_screen sysop2 "--- What the visit changed for Tessa Tumble" ||
  fail "no summary after the caller hung up" sysop2

# ---------------------------------------------------------------------------
# make play-fresh: the demo host laid out anew, then a local visit.

touch "$play/left-over"
start fresh 80 25 play-fresh
check_title fresh
[ ! -e "$play/left-over" ] || fail "play-fresh kept the old demo host" fresh
keys fresh x
wait_for fresh "[SE*]:"
keys fresh '*'
wait_for fresh "[exit 0]"
on_screen fresh "Demo host laid out in $play" || fail "play-fresh did not say it laid out" fresh

# A directory that holds something else is never thrown away.
mkdir "$work/keep"
echo mine >"$work/keep/file"
if PLAY_DIR="$work/keep" BUILD="$build" sh "$source_dir/tools/play.sh" fresh \
  </dev/null >"$work/keep.out" 2>&1; then
  fail "play.sh fresh ran on a directory that holds no demo host"
fi
[ -f "$work/keep/file" ] || fail "play.sh fresh removed a directory that holds no demo host"

echo "PASSED: make play, play-remote with call, and play-fresh on tmux terminals"
