#!/bin/sh
# The call log of real calls, through wmbls-launch and the module, against
# a demo host of its own:
#   last      six calls that end in six ways, shown by
#             `wmbls-monitor --last 5` as the table of the last callers
#   rotation  the package's logrotate file run with `logrotate -f` on the
#             log (needs logrotate): the calls after it land in the new
#             file, and so does the end of a call under way across it
#   killed    visits killed with SIGKILL leave no end: `--last` shows them
#             on while they run, lost once their nodes are free or a later
#             call came in on them, and on where the board is not here
# Usage: call_log_test.sh <build directory> last|rotation|killed
set -eu

build=$(cd "$1" && pwd)
part=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
launch="$build/wmbls-launch"
monitor="$build/wmbls-monitor"

logrotate=$(command -v logrotate || { [ -x /usr/sbin/logrotate ] && echo /usr/sbin/logrotate; } || true)
if [ "$part" = rotation ] && [ -z "$logrotate" ]; then
  echo "SKIPPED: logrotate is not installed (tools/install-deps.sh installs it)"
  exit 77
fi

work=$(mktemp -d)
keeper=""
visits=""
cleanup() {
  [ -z "$keeper" ] || kill "$keeper" 2>/dev/null || true
  for visit in $visits; do kill -9 "$visit" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAILED: $*"
  exit 1
}
"$build/make_demo_host" "$work/demo" "$source_dir" >/dev/null
host="$work/demo/host"
module="$work/demo/module"
mkdir "$work/log"
log="$work/log/telnet.log"
export WMBLS_RUNTIME_DIR="$work/monitor"

# call <keys> <launcher options...>: one call whose keys are typed ahead;
# the line stays up a moment after them (PAUSE seconds), then hangs up.
call() {
  keys=$1
  shift
  { printf '%s' "$keys"; sleep "${PAUSE:-1}"; } | "$launch" --nodes 1-2 --log "$log" "$@" "$host" "$module" >/dev/null
}
# lines <pattern>: how many lines of the log match.
lines() { grep -cE "$1" "$log" 2>/dev/null || true; }

last() {
  call 'x*'                                  # Tess Whitfield leaves
  call '' --caller "Nobody Known"            # no line in the name list
  call 'x'                                   # hangs up at the shop's door
  flock "$host/NODE.1.LCK" flock "$host/NODE.2.LCK" \
    "$launch" --nodes 1-2 --log "$log" "$host" "$module" </dev/null >/dev/null
  call 'x*' --caller "Velma Ortiz"           # leaves
  PAUSE=4 call 'x' --caller "Rex Doyle" --minutes 0  # the time is up at the first tick
  [ "$(lines '^[0-9T:+-]+ call in ')" = 6 ] && [ "$(lines '^[0-9T:+-]+ call end ')" = 6 ] ||
    fail "the log holds $(lines ' call in ') calls coming in and $(lines ' call end ') ends: $(cat "$log")"

  "$monitor" --last 5 --log "$log" >"$work/last" 2>"$work/last.err" ||
    fail "wmbls-monitor --last 5 failed: $(cat "$work/last.err")"
  cat "$work/last"
  board=$(cd "$host" && pwd -P)
  [ "$(wc -l <"$work/last")" = 7 ] || fail "the table is not a heading, a board and five calls"
  head -n 1 "$work/last" | grep -qE '^Came in +Node +BBS user +Game name +From +Time +Ended$' ||
    fail "the table has no heading"
  [ "$(sed -n 2p "$work/last")" = "$board:" ] || fail "the table does not name the board"
  # The five newest, newest first: node, user, game, the caller's address
  # (none on a pipe), the length, how the call ended.
  row='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} +%s  %s +%s +- +[0-9]+:[0-5][0-9]  %s$'
  n=3
  for expected in "1|Rex Doyle|Rex Glover|time-up" "1|Velma Ortiz|Velvet Moth|left" \
    "-|Tess Whitfield|-|busy" "1|Tess Whitfield|Tessa Tumble|hung-up" \
    "-|Nobody Known|-|unknown-caller"; do
    IFS='|' read -r node user game ended <<EOF
$expected
EOF
    # shellcheck disable=SC2059
    sed -n "${n}p" "$work/last" | grep -qE "$(printf "$row" "$node" "$user" "$game" "$ended")" ||
      fail "row $((n - 2)) is not $expected: $(sed -n "${n}p" "$work/last")"
    n=$((n + 1))
  done
  grep -q "Tessa Tumble .* left$" "$work/last" && fail "the table shows more than the last five"
  echo "PASSED: six calls in the call log, and wmbls-monitor --last 5 shows the last five"
}

rotation() {
  # The package's file, for this log, as the user running the test.
  sed -e "s|/var/log/wmbls|$work/log|" -e "s|wmbls wmbls|$(id -un) $(id -gn)|g" \
    "$source_dir/sysop/wmbls.logrotate" >"$work/logrotate.conf"
  grep -q "^$work/log/\*\.log {" "$work/logrotate.conf" || fail "the logrotate file names no /var/log/wmbls/*.log"
  grep -v '^#' "$work/logrotate.conf" | grep -qE 'copytruncate|postrotate' &&
    fail "the logrotate file copies or signals: nothing needs it"
  call 'x*'
  # A call under way across the rotation: its keys wait in a pipe.
  mkfifo "$work/keys"
  "$launch" --nodes 1-2 --log "$log" --caller "Rex Doyle" "$host" "$module" <"$work/keys" >/dev/null &
  visit=$!
  exec 3>"$work/keys"
  tries=0
  until grep -q 'call in .*user="Rex Doyle"' "$log"; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "the call under way never came in: $(cat "$log")"
    sleep 0.1
  done

  "$logrotate" -f -s "$work/logrotate.state" "$work/logrotate.conf" 2>"$work/logrotate.err" ||
    fail "logrotate -f: $(cat "$work/logrotate.err")"
  [ -f "$log.1" ] || fail "logrotate left no $log.1: $(ls "$work/log")"
  [ ! -s "$log" ] || fail "the new log is not empty after the rotation: $(cat "$log")"
  [ "$(grep -c ' call ' "$log.1")" = 3 ] || fail "the rotated log does not hold the calls before it"

  printf 'x*' >&3
  sleep 1
  exec 3>&-
  wait "$visit" || fail "the call under way ended with $?"
  call 'x*' --caller "Velma Ortiz"
  grep -q 'call end .*user="Rex Doyle".*ended=left$' "$log" ||
    fail "the end of the call under way did not go to the new log: $(cat "$log")"
  grep -q 'call in .*user="Velma Ortiz"' "$log" && grep -q 'call end .*user="Velma Ortiz"' "$log" ||
    fail "the next call did not go to the new log: $(cat "$log")"
  grep -q 'Rex Doyle.*ended\|Velma' "$log.1" && fail "the rotated log got lines after the rotation"

  # The table pairs the call across the two files.
  "$monitor" --last 3 --log "$log" --log "$log.1" >"$work/last" || fail "wmbls-monitor --last"
  grep -qE ' 1  Rex Doyle +Rex Glover .* left$' "$work/last" ||
    fail "the call across the rotation is not one call: $(cat "$work/last")"

  # Rotated again, the older copy is compressed.
  "$logrotate" -f -s "$work/logrotate.state" "$work/logrotate.conf" || fail "the second logrotate -f"
  [ -f "$log.2.gz" ] && [ -f "$log.1" ] || fail "the second rotation left $(ls "$work/log")"
  echo "PASSED: logrotate -f with the package's file; the next lines, and the end of a call under way, land in the new log"
}

# visit <keys fifo> <caller> <fd>: a call under way on the first free
# node, its keys to come through the fifo, held open on the descriptor
# <fd>; back once its first line is in the log, with $visit its process
# (the launcher becomes the module).
visit() {
  mkfifo "$1"
  "$launch" --nodes 1-2 --log "$log" --caller "$2" "$host" "$module" <"$1" >/dev/null &
  visit=$!
  eval "exec $3>\"\$1\""
  visits="$visits $visit"
  tries=0
  until grep -q "call in .*user=\"$2\"" "$log" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "the call of $2 never came in: $(cat "$log")"
    sleep 0.1
  done
}
# ended <table> <user> <node> <time> <ended>: the table's row of the user's
# newest call.
ended() {
  row=$(grep -E " $3  $2 " "$work/$1" | head -n 1)
  echo "$row" | grep -qE " +$4  $5\$" || fail "$2's call in $1 does not end $4 $5: $row"
}

killed() {
  call 'x*'                                   # Tess Whitfield leaves, node 1
  visit "$work/rex" "Rex Doyle" 3             # node 1
  rex=$visit
  visit "$work/velma" "Velma Ortiz" 4         # node 2
  "$monitor" --last --log "$log" >"$work/running" || fail "wmbls-monitor --last"
  cat "$work/running"
  ended running "Rex Doyle" 1 - on
  ended running "Velma Ortiz" 2 - on

  # Rex's visit killed outright: no end in the log, its node free.
  kill -9 "$rex"
  wait "$rex" 2>/dev/null || true
  exec 3>&-
  grep -q 'call end .*user="Rex Doyle"' "$log" && fail "a visit killed with SIGKILL wrote its end"
  "$monitor" --last --log "$log" >"$work/killed" || fail "wmbls-monitor --last"
  cat "$work/killed"
  ended killed "Rex Doyle" 1 - lost
  ended killed "Velma Ortiz" 2 - on
  ended killed "Tess Whitfield" 1 '[0-9]+:[0-5][0-9]' left
  # Read from standard input, as from the journal, the same.
  "$monitor" --last --log - <"$log" >"$work/stdin" || fail "wmbls-monitor --last --log -"
  cmp -s "$work/killed" "$work/stdin" || fail "standard input gave another table: $(cat "$work/stdin")"

  # Velma's killed too, then a call on node 1 again.
  kill -9 "$visit"
  wait "$visit" 2>/dev/null || true
  exec 4>&-
  call 'x*'
  "$monitor" --last --log "$log" >"$work/after" || fail "wmbls-monitor --last"
  cat "$work/after"
  ended after "Velma Ortiz" 2 - lost
  ended after "Rex Doyle" 1 - lost

  # The same log as another machine's board, whose host directory is not
  # here: only the later call on node 1 tells that Rex's is over.
  board=$(cd "$host" && pwd -P)
  sed "s|board=$board |board=$work/elsewhere |" "$log" >"$work/other.log"
  "$monitor" --last --log "$work/other.log" >"$work/other" || fail "wmbls-monitor --last"
  cat "$work/other"
  grep -qx "$work/elsewhere:" "$work/other" || fail "the other board is not in the table"
  ended other "Velma Ortiz" 2 - on
  ended other "Rex Doyle" 1 - lost
  echo "PASSED: visits killed with SIGKILL show on while they run and lost once over; on for a board not here"
}

case $part in
  last) last ;;
  rotation) rotation ;;
  killed) killed ;;
  *) fail "no such part: $part" ;;
esac
