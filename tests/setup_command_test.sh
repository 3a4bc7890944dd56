#!/bin/sh
# The installer's command line as a script runs it, with no terminal:
# install and remove against a temporary host, twice each, then failures;
# exit statuses, standard output and standard error, and the host's files.
# Usage: setup_command_test.sh <setup program> <version>
set -eu

program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
host="$work/quorvex"
mkdir -p "$host"
printf 'Other IGM\r\nC:\\OTHER\\OTHER.EXE\r\n' >"$host/IGM.DAT"
cp "$host/IGM.DAT" "$work/list-before"
# Six records of 80 bytes; the second names the news file.
config() {
  printf '%-80s' 'record one'
  printf '%-80s' "$1"
  printf '%-320s' ''
}
config "$host/NEWS.TXT" >"$host/QUORVEX.CFG"

. "$(dirname "$0")/command_harness.sh"
# run <expected status> <args...>: the program in $work with no terminal.
run() {
  want=$1
  shift
  run_command "$want" "$program" "$@"
}
out_is() {
  : >"$work/want"
  [ $# -eq 0 ] || printf '%s\n' "$@" >"$work/want"
  cmp -s "$work/want" "$work/out" || {
    echo "FAILED: standard output differs (- expected, + found):"
    diff -u "$work/want" "$work/out" | tail -n +3
    exit 1
  }
}
no_errors() { [ ! -s "$work/err" ] || fail "standard error holds: $(cat "$work/err")"; }
err_is() {
  [ "$(cat "$work/err")" = "$1" ] || fail "standard error is \"$(cat "$work/err")\", not \"$1\""
}

title='`!T`3he W`9imblestall O`9f G`3limmerfold'
rule='`1-----------------------------------------------------------------'
separator="$(printf '%29s' '')\`8$(printf '\304%.0s' 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15)"

# The module's directory, with its files.
module="$work/wmbls"
mkdir -p "$module"
for file in WMBLS.EXE WIMBLEST.ANS INVENTS.DAT GLITCH.DAT; do : >"$module/$file"; done

# A module directory that is not there: refused before IGM.DAT or the
# news are touched, byte for byte.
cp "$host/IGM.DAT" "$work/igm-before"
cp "$host/NEWS.TXT" "$work/news-before" 2>/dev/null || : >"$work/news-before"
run 1 install "$host" "$work/no-such-module"
out_is
err_is "wmbls-setup: the module directory $work/no-such-module/ does not exist; IGM.DAT and the news are as they were"
cmp -s "$work/igm-before" "$host/IGM.DAT" || fail "a refused install changed IGM.DAT"
cmp -s "$work/news-before" "$host/NEWS.TXT" 2>/dev/null || [ ! -e "$host/NEWS.TXT" ] ||
  fail "a refused install changed the news"
[ ! -e "$host/IGM.DAT.LCK" ] || fail "a refused install made a lock file"

# Install, the host directory without its "/": the entry, and the news.
run 0 install "$host" $module/
out_is "Installed The Wimblestall of Glimmerfold in $host/IGM.DAT; the host game runs it as" \
  "  $module/WMBLS.EXE N* #$module/" \
  "Told the news in $host/NEWS.TXT that it is now open for business."
no_errors
{
  cat "$work/list-before"
  printf '%s\r\n' "$title" "$module/WMBLS.EXE N* #$module/"
} >"$work/list-installed"
cmp -s "$work/list-installed" "$host/IGM.DAT" || fail "IGM.DAT after install: $(cat -A "$host/IGM.DAT")"
printf '%s\r\n' "$rule" "$title\`9 is now open for business." "$rule" "$separator" >"$work/news"
cmp -s "$work/news" "$host/NEWS.TXT" || fail "the news after install: $(cat -A "$host/NEWS.TXT")"
[ ! -e "$host/IGM.TMP" ] || fail "IGM.TMP was left behind"

# Again: already installed, nothing added, no news.
run 0 install "$host/" $module
out_is "The Wimblestall of Glimmerfold is already installed in $host/IGM.DAT: nothing added, no news written."
no_errors
cmp -s "$work/list-installed" "$host/IGM.DAT" || fail "IGM.DAT after the second install"
cmp -s "$work/news" "$host/NEWS.TXT" || fail "the second install wrote news"

# Remove: the list as it was before, and the closing in the news.
run 0 remove "$host"
out_is "Removed The Wimblestall of Glimmerfold from $host/IGM.DAT." \
  "Told the news in $host/NEWS.TXT that it locked up its doors today."
no_errors
cmp -s "$work/list-before" "$host/IGM.DAT" || fail "IGM.DAT after remove: $(cat -A "$host/IGM.DAT")"
printf '%s\r\n' "$rule" "$title\`9 locked up its doors today." "$rule" "$separator" >>"$work/news"
cmp -s "$work/news" "$host/NEWS.TXT" || fail "the news after remove: $(cat -A "$host/NEWS.TXT")"

# Again: not found, the list unchanged, no news.
run 0 remove "$host/"
out_is "The Wimblestall of Glimmerfold was not found in $host/IGM.DAT: nothing removed, no news written."
no_errors
cmp -s "$work/list-before" "$host/IGM.DAT" || fail "IGM.DAT after the second remove"
cmp -s "$work/news" "$host/NEWS.TXT" || fail "the second remove wrote news"

# Failures: nothing on standard output but what was done, the reason on
# standard error, status 1.
run 1 install "$work/nowhere" $module/
out_is
err_is "wmbls-setup: IGM.DAT is not found in $work/nowhere/ (give the host game's directory); nothing was changed"

printf '%-400s' 'five records only' >"$host/QUORVEX.CFG"
run 1 install "$host" $module/
out_is "Installed The Wimblestall of Glimmerfold in $host/IGM.DAT; the host game runs it as" \
  "  $module/WMBLS.EXE N* #$module/"
err_is "wmbls-setup: $host/QUORVEX.CFG is too short: it needs six records of 80 bytes; no news was written"
cmp -s "$work/list-installed" "$host/IGM.DAT" || fail "IGM.DAT after a failed install"
cmp -s "$work/news" "$host/NEWS.TXT" || fail "news written with a short configuration"

config "$work/no-such-directory/NEWS.TXT" >"$host/QUORVEX.CFG"
run 1 remove "$host"
out_is "Removed The Wimblestall of Glimmerfold from $host/IGM.DAT."
grep -q "^wmbls-setup: cannot .*NEWS.TXT: .*; IGM.DAT keeps the change$" "$work/err" ||
  fail "standard error for news that cannot be written: $(cat "$work/err")"
cmp -s "$work/list-before" "$host/IGM.DAT" || fail "IGM.DAT after a remove whose news failed"

run 2 uninstall "$host"
out_is
head -n 1 "$work/err" | grep -q '^wmbls-setup: unknown command "uninstall"$' || fail "$(cat "$work/err")"
grep -q '^usage: wmbls-setup ' "$work/err" || fail "no usage after a wrong command"

run 0 --version
out_is "wmbls-setup $version"
no_errors

# Without arguments and without a terminal: the menu's message, as before.
run 0
out_is
err_is "setup: needs a terminal (run it on the sysop's console)"
echo "PASSED: wmbls-setup install and remove from a script"
