#!/bin/sh
# The sysop's console of the module on a real 80x25 terminal, driven through
# tmux: the status line on row 25, the screens mirrored above it, and a chat
# that the sysop starts and ends with Ctrl-T at the command prompt. With
# socat a caller sits on a pseudo-terminal as COM1 and must receive the
# prompt and the chat, but never the status line; without socat the visit is
# a local one.
# Usage: console_tmux_test.sh <wmbls program>
set -eu

tmux_target=visit
needs="the module's console cannot be run on a terminal here"
. "$(dirname "$0")/tmux_harness.sh"
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
socat_pid=""
cleanup_more() {
  if [ -n "$socat_pid" ]; then kill "$socat_pid" 2>/dev/null || true; fi
}

fail() {
  echo "FAILED: $1"
  if [ -n "${2:-}" ]; then
    echo "the screen:"
    screen
  fi
  exit 1
}

# --- A small host game: node 0, its data directory named in DOS style,
# one patient whose game name carries colour codes, 7:05 left.
host="$work/host/"
data="$work/data/"
module="$work/module/"
mkdir -p "$host" "$data" "$module"
crlf() { printf '%s\r\n' "$@"; }
{
  printf '%-80s' 'QUORVEX HOST'
  printf '%-80s' '..\DATA\TODAY.NWS'
  printf '%-80s' 'r3' 'r4' 'r5'
  printf '%-80s' '..\DATA\'
} >"${host}QUORVEX.CFG"
crlf 7 5 >"${host}TimeLeft.0"
crlf 'Tess Whitfield~`4Tess`2ie' >"${data}NAMELIST.DAT"
# Name, money on hand and stashed, sex, host data, the status markers, weapon,
# defence, hit points, experience, level, host data, fights, host data, door
# guard and its value, the module area, two unused columns.
printf '%-15s%-8s%-8s%s%-4s%-20s%s%s%-8s%-8s%-2s%-10s%-2s%s%-3s%-10s%-8s%-128s  ' \
  '`4Tess`2ie' 4321 10 F x33 '' B C 30 700 2 e77 1 1 e90 '' 0 HOST >"${data}PLAYERS.DAT"
{
  for group in Def DefNote Weap WeapNote; do
    crlf "${group}0,${group}1,${group}2,${group}3,${group}4,${group}5,${group}6,${group}7,${group}8,${group}9,${group}10,${group}11,${group}12"
  done
  for group in 5 6 7 8 9 10 11 13; do
    crlf "$group,$group,$group,$group,$group,$group,$group,$group,$group,$group,$group,$group"
    [ "$group" = 11 ] && crlf "12,12,12,12,12,12,12,12,12,12,12"
  done
  crlf R1,R2,R3,R4,R5,R6,R7,R8,R9,R10,R11
} >"${data}STUFF.DAT"
crlf '`9Welcome to the test title' '`%(the sysop wrote this one)' >"${module}WIMBLEST.ANS"

# --- The caller's line: with socat a pseudo-terminal whose other end writes
# what the module sends into a file; otherwise port 0.
caller_bytes="$work/caller.bytes"
if command -v socat >/dev/null 2>&1; then
  remote=1
  socat -u "PTY,link=$work/line,raw,echo=0,wait-slave" "CREATE:$caller_bytes" \
    2>"$work/socat.log" &
  socat_pid=$!
  tries=0
  until [ -e "$work/line" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { cat "$work/socat.log"; fail "socat made no line"; }
    sleep 0.1
  done
  crlf 'Tess Whitfield' 1 0 8 0 1 38400 0 1 >"${host}MODEM.CFG"
else
  remote=0
  echo "note: socat is not installed; the visit is local"
  crlf 'Tess Whitfield' 0 0 8 0 1 38400 0 1 >"${host}MODEM.CFG"
fi

# --- More on the terminal: one row of it, and the absence of a text.
row() { tmux_ capture-pane -p -t visit -S "$(($1 - 1))" -E "$(($1 - 1))"; }
off_screen() { ! on_screen "$1"; }

# The caller's bytes as hexadecimal pairs, each after a blank, so that a
# search matches whole bytes only.
hex() { od -An -tx1 -v | tr -s ' \n' '  '; }
# caller_got <printf format>: the caller has received these bytes.
caller_got() {
  [ "$remote" = 1 ] || return 0
  [ -e "$caller_bytes" ] || return 1
  wanted=$(printf "$1" | hex | sed 's/ *$//')
  hex <"$caller_bytes" | grep -qF -- "$wanted"
}
wait_for_caller() { wait_until "the caller did not receive $2" caller_got "$1"; }

# --- The visit.
tmux_ new-session -d -s visit -x 80 -y 25 -c "$host" \
  "WMBLS_COM1='$work/line' '$program' N0 '#${module}'; echo \$? >'$work/status'; sleep 30"

wait_for "PresS AnY KeY To ContinuE"
on_screen "Welcome to the test title(the sysop wrote this one)" ||
  fail "the title file is not on the screen as sent" screen

# Row 25: blocks, the caller's game name without its codes, the BBS name,
# the time left, the chat key; nothing of it on the caller's line.
# status_line [<time pattern>]: row 25 holds the status line.
status_line() {
  row 25 | grep -qE -- "^█▓▒░ Tessie {10}│ Tess Whitfield {8} │ Mins: ${1:-[0-7]:[0-5][0-9]} {6}│ \^T = Chat ░▒▓█\$"
}
wait_until "row 25 is not the status line with 7:05 or a few seconds less" status_line '7:0[0-5]'
# Its colours, each piece on green: light green blocks, the game name in
# blue, the separators in black, the BBS name and "Mins:" in red, the time in
# blue, the chat key in magenta (tmux shows ESC as E here).
coloured=$(tmux_ capture-pane -p -e -t visit -S 24 -E 24 | tr '\033' E)
printf '%s\n' "$coloured" | grep -qE -- "^E\[92mE\[42m█▓▒░ E\[34mTessie {10}E\[30m│ E\[31mTess Whitfield {8}E\[30m │ E\[31mMins: E\[34m[0-7]:[0-5][0-9] {5}E\[30m │ E\[35m\^T = Chat E\[92m░▒▓█\$" ||
  fail "the status line's colours: [$coloured]"
# A second later the time has moved on and row 25 is still the status line.
before=$(row 25)
wait_until "the time on row 25 does not count down" sh -c "[ \"\$1\" != \"\$(tmux -u -S '$socket' capture-pane -p -t visit -S 24 -E 24)\" ]" sh "$before"
status_line || fail "row 25 lost its layout while counting: [$(row 25)]"

keys x
wait_for "Location: Outside the Shop"
wait_for " Your Command? [SE*]:"
[ "$(row 1)" = "The Wimblestall of Glimmerfold: 1.0a -- Location: Outside the Shop" ] ||
  fail "row 1 is not the location header: [$(row 1)]" screen
screen | grep -qE '^ Time Left: 7:0[0-5] -  Crazy Bucks: 4321 -  Your Command\? \[SE\*\]:$' ||
  fail "no command prompt line with the time and money" screen
wait_for_caller '\033[1;34;40m Your Command? \033[0;37;40m\033[0;34;40m[\033[0;36;40mSE\033[1;36;40m*\033[0;34;40m]: \033[1;33;40m' \
  "the command prompt"

# The sysop breaks in: the banner, then the sysop's keys in light red, each
# followed by the cursor block; Enter starts a new line, Backspace puts the
# block back over the last character.
keys C-t
wait_for "     Doctor Hammer has broken in to chat with you!"
keys -l "hi there"
keys Enter
keys -l "byx"
wait_for "byx▐"
keys BSpace
wait_for "by▐"
keys -l "e"
wait_for "bye▐"
# Enter took the block away and went on at the start of the next line.
screen | grep -qx "hi there" || fail "the first chat line is not on the screen" screen
wait_for_caller '\r\n\r\n\033[1;37;40m     Doctor Hammer \033[1;33;40mhas broken in to \033[1;37;40mchat \033[1;33;40mwith you!\r\n\r\n' \
  "the chat banner"
wait_for_caller '\033[1;31;40mh\336\b\033[1;31;40mi\336\b\033[1;31;40m \336\b' "the sysop's keys"
wait_for_caller '\033[1;31;40m \r\n\336\b\033[1;31;40mb\336\b' "the new chat line"
wait_for_caller 'x\336\b\033[1;31;40m \b\b\336\b\033[1;31;40me\336\b' "the chat backspace"
status_line || fail "row 25 is not the status line during the chat: [$(row 25)]"

# A second Ctrl-T ends the chat; the prompt takes it as "?": two line
# breaks, and the location drawn anew on a cleared screen.
keys C-t
wait_until "the chat stayed on the screen" off_screen "Doctor Hammer"
wait_for " Your Command? [SE*]:"
on_screen "Location: Outside the Shop" || fail "the location was not drawn again" screen
wait_for_caller '\033[1;31;40me\336\b\r\n\r\n\033[2J\033[1;1H\033[1;34;40mThe ' \
  "the end of the chat and the location drawn again"
status_line || fail "row 25 is not the status line after the chat: [$(row 25)]"

# Leave by the elevator.
keys "*"
wait_until "the module did not end after \"*\"" test -s "$work/status"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
if [ "$remote" = 1 ]; then
  wait_until "socat did not see the line closed" sh -c "! kill -0 $socat_pid 2>/dev/null"
  socat_pid=""
  caller_got '*\r\n\r\n\r\n' || fail "the caller did not see the leave"
  # The status line stays on the sysop's screen: the caller only ever got
  # the clearing and the cursor home that go with it.
  ! grep -qF "Mins:" "$caller_bytes" || fail "the caller received the status line"
fi

# The time left is handed back; the record is saved outside the module.
minutes=$(sed -n 1p "${host}TimeLeft.0" | tr -d ' \r')
seconds=$(sed -n 2p "${host}TimeLeft.0" | tr -d ' \r')
printf ' %s \r\n %s \r\n' "$minutes" "$seconds" | cmp -s - "${host}TimeLeft.0" ||
  fail "TimeLeft.0 is not two lines \" m \" and \" s \": $(od -c "${host}TimeLeft.0")"
left=$((minutes * 60 + seconds))
[ "$seconds" -lt 60 ] && [ "$left" -lt 425 ] && [ "$left" -gt 365 ] ||
  fail "TimeLeft.0 holds $minutes:$seconds, not a little less than 7:05"
record=$(cat "${data}PLAYERS.DAT")
[ "$(printf '%s' "$record" | cut -c49)" = " " ] || fail "column 49 is not blank: [$record]"
[ "$(printf '%s' "$record" | cut -c56)" = "|" ] || fail "column 56 is not \"|\": [$record]"
[ ! -e "${data}TODAY.NWS" ] || fail "the visit wrote news"
if [ "$remote" = 1 ]; then
  echo "PASSED: the console on an 80x25 terminal, with a caller on the line"
else
  echo "PASSED: the console on an 80x25 terminal, local visit"
fi
