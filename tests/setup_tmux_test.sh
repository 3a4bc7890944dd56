#!/bin/sh
# Installs the module with the real setup program on an 80x25 terminal
# driven through tmux, then checks the host's list of modules and its news.
# Usage: setup_tmux_test.sh <setup program>
set -eu

tmux_target=setup
needs="setup cannot be run on a terminal here"
. "$(dirname "$0")/tmux_harness.sh"
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

host="$work/host/"
mkdir -p "$host"
printf 'Other IGM\r\nC:\\OTHER\\OTHER.EXE\r\n' >"${host}IGM.DAT"
# Six records of 80 bytes; the second names the news file, here relative to
# the directory setup runs in.
{
  printf '%-80s' 'record one'
  printf '%-80s' 'NEWS.TXT'
  printf '%-320s' ''
} >"${host}QUORVEX.CFG"
# The module's directory as typed below, with its files, where setup runs.
mkdir -p "${host}C:/WMBLS"
for file in WMBLS.EXE WIMBLEST.ANS INVENTS.DAT GLITCH.DAT; do : >"${host}C:/WMBLS/$file"; done

started() { on_screen "1) Install Wimblestall IGM" || on_screen "setup: needs a terminal"; }

tmux -S "$socket" new-session -d -s setup -x 80 -y 25 -c "$host" \
  "'$program'; echo \$? >'$work/status'; sleep 30"

wait_until "setup showed no menu" started
# A build whose terminal console is not there yet makes setup say so.
if on_screen "setup: needs a terminal"; then
  echo "SKIPPED: this build of setup has no terminal console to run on"
  exit 77
fi
keys a
wait_for "Complete path to MASTER QUORVEX directory."
keys -l "$host"
keys Enter
wait_for "Complete path to MASTER Wimblestall directory."
keys -l 'C:\WMBLS\'
keys Enter
wait_for "Are these paths correct?"
keys y
wait_for "Wimblestall of Glimmerfold IGM is now installed."
keys Enter
wait_for "3) Exit from Setup"
keys Down Down Enter

wait_until "setup did not end after the exit entry" test -s "$work/status"
[ "$(cat "$work/status")" = 0 ] || { echo "FAILED: exit status $(cat "$work/status")"; exit 1; }

printf 'Other IGM\r\nC:\\OTHER\\OTHER.EXE\r\n%s\r\n%s\r\n' \
  '`!T`3he W`9imblestall O`9f G`3limmerfold' 'C:\WMBLS\WMBLS.EXE N* #C:\WMBLS\' >"$work/expected"
if ! cmp -s "$work/expected" "${host}IGM.DAT"; then
  echo "FAILED: IGM.DAT is not the list with the module's entry added:"
  od -c "${host}IGM.DAT" | head -20
  exit 1
fi
[ ! -e "${host}IGM.TMP" ] || { echo "FAILED: IGM.TMP was left behind"; exit 1; }
grep -qF 'is now open for business.' "${host}NEWS.TXT" ||
  { echo "FAILED: no news entry in NEWS.TXT"; exit 1; }
echo "PASSED: setup installed the module on an 80x25 terminal"
