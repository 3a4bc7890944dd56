#!/bin/sh
# The sysop's monitor on tmux terminals: a visit with its caller on the
# standard input and output of a terminal (no screen of its own) watched
# with wmbls-monitor on an 80x25 terminal: the status line on row 25
# counting down, the caller's screen mirrored, a chat started and ended
# with Ctrl-T from the monitor, Ctrl-] leaving the visit running, a second
# attach showing the same screen, both processes asleep while nothing
# happens, and the monitor ending by itself when the visit ends.
# Usage: monitor_tmux_test.sh <build directory>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
. "$source_dir/tests/monitor_test_host.sh"
cleanup_more() { wait_for_visits_to_end; }

node_files 1 "Tess Whitfield"
start_visit 1
wait_until "the visit made no socket for node 1" caller1 socket_of 1
[ "$(stat -c %a "$rt")" = 700 ] || fail "the socket directory has mode $(stat -c %a "$rt")"
[ "$(stat -c %a "$(socket_path 1)")" = 600 ] || fail "the socket has mode $(stat -c %a "$(socket_path 1)")"

# --- Attached: the title as the caller sees it, the status line below.
start_monitor mon1 1
wait_for mon1 "PresS AnY KeY To ContinuE"
status_line() {
  row "$1" 25 | grep -qE -- "^█▓▒░ Tessa Tumble {4}│ Tess Whitfield {9}│ Mins: ${2:-[0-9]+:[0-5][0-9]} +│ \^T = Chat ░▒▓█\$"
}
wait_until "row 25 of the monitor is not the status line near 30:00" mon1 status_line mon1 '(30:00|29:[0-5][0-9])'
# The colours, drawn as the node's own terminal console draws them.
coloured=$(tmux_ capture-pane -p -e -t mon1 -S 24 -E 24 | tr '\033' E)
printf '%s\n' "$coloured" | grep -qE -- "^E\[92mE\[42m█▓▒░ E\[34mTessa Tumble {4}E\[30m│ E\[31mTess Whitfield {8}E\[30m │ E\[31mMins: E\[34m[0-9]+:[0-5][0-9] +E\[30m │ E\[35m\^T = Chat E\[92m░▒▓█\$" ||
  fail "the status line's colours on the monitor: [$coloured]" mon1
before=$(row mon1 25)
counted_down() { [ "$(row mon1 25)" != "$before" ]; }
wait_until "the time on the monitor's row 25 does not count down" mon1 counted_down
status_line mon1 || fail "row 25 lost its layout while counting" mon1

# --- The caller's key moves both screens on.
keys caller1 x
wait_for caller1 "Your Command? [SE*]:"
wait_for mon1 "Location: Outside the Shop"
wait_for mon1 "Your Command? [SE*]:"
for n in 1 3 4 5 6 7 8; do
  [ "$(row mon1 $n)" = "$(row caller1 $n)" ] ||
    fail "row $n differs between the caller and the monitor" caller1 mon1
done

# --- The sysop breaks in from the monitor: the caller sees the banner, the
# sysop's keys come in light red, the caller's own in light green.
keys mon1 C-t
wait_for caller1 "Doctor Hammer has broken in to chat with you!"
wait_for mon1 "Doctor Hammer has broken in to chat with you!"
keys mon1 -l "hi there"
wait_for mon1 "hi there▐"
wait_until "the caller did not get the sysop's keys in light red" caller1 \
  caller_got 1 '\033[1;31;40mh\336\b\033[1;31;40mi\336\b'
keys caller1 -l "yo"
wait_for mon1 "hi thereyo▐"
wait_until "the caller's own keys are not light green" caller1 \
  caller_got 1 '\033[1;32;40my\336\b\033[1;32;40mo\336\b'
status_line mon1 || fail "row 25 is not the status line during the chat" mon1
keys mon1 C-t
wait_until "the chat stayed on the caller's screen" caller1 gone caller1 "Doctor Hammer"
wait_until "the chat stayed on the monitor" mon1 gone mon1 "Doctor Hammer"
wait_for mon1 "Your Command? [SE*]:"

# --- Ctrl-] leaves the visit running.
screen mon1 | sed -n 1,24p >"$work/mon1.screen"
keys mon1 C-]
wait_for mon1 "wmbls-monitor: detached from node 1; the visit goes on."
wait_for mon1 "[monitor exit 0]"
socket_of 1 || fail "the socket went with the monitor"
who | grep -qE "^ +1  Tess Whitfield +Tessa Tumble +outside " || fail "who is on: $(who)"
who | grep -qxF "$(cd "$world/host" && pwd -P):" || fail "who is on does not name the board: $(who)"

# --- A second attach shows the same screen.
start_monitor mon2 1
same_screen() { screen mon2 | sed -n 1,24p | cmp -s - "$work/mon1.screen"; }
wait_until "the second monitor does not show the screen the first one left" mon2 same_screen
status_line mon2 || fail "no status line on the second monitor" mon2

# --- Nothing happening: both asleep. CPU time over 20 seconds, from the
# scheduler's count where the kernel keeps one, else from utime + stime.
visit=$(visit_pid 1)
monitor=$(monitor_pid mon2)
[ -n "$visit" ] && [ -n "$monitor" ] || fail "no visit or monitor process found"
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    cut -d' ' -f1 "/proc/$1/schedstat"
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}
visit_before=$(cpu_ns "$visit")
monitor_before=$(cpu_ns "$monitor")
sleep 20
visit_used=$(($(cpu_ns "$visit") - visit_before))
monitor_used=$(($(cpu_ns "$monitor") - monitor_before))
echo "CPU over 20 s with a monitor attached and the caller idle: visit ${visit_used} ns, monitor ${monitor_used} ns (limit 20000000 ns, 0.1% of a core)"
[ "$visit_used" -lt 20000000 ] || fail "the visit used ${visit_used} ns of CPU in 20 s"
[ "$monitor_used" -lt 20000000 ] || fail "the monitor used ${monitor_used} ns of CPU in 20 s"
status_line mon2 || fail "the status line stopped while idle" mon2

# --- The caller leaves: the monitor ends by itself, the socket goes.
keys caller1 "*"
wait_for caller1 "[visit exit 0]"
wait_for mon2 "wmbls-monitor: the visit on node 1 has ended."
wait_for mon2 "[monitor exit 0]"
socket_of 1 && fail "the socket is still there after the visit"
[ ! -s "$work/visit1.err" ] || fail "the visit reported: $(cat "$work/visit1.err")"
who | grep -qxF "No visits are running in $rt." || fail "who is on after the visit: $(who)"
echo "PASSED: a visit without a screen watched, chatted with and left from wmbls-monitor"
