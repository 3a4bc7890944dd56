#!/bin/sh
# The sysop's monitor with several nodes, on tmux terminals: who is on with
# visits on nodes 1 to 3, one of them in a chat; the stale socket of a
# killed visit skipped and then replaced; a monitor that stops reading
# never slowing the caller; and monitors refused (a socket directory made
# group-writable by hand; as root, another user) while the visits go on and
# their callers hear nothing of it.
# Usage: monitor_nodes_test.sh <build directory>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
. "$source_dir/tests/monitor_test_host.sh"
cleanup_more() {
  [ -n "${stopped:-}" ] && kill -CONT "$stopped" 2>/dev/null
  chmod 700 "$rt" 2>/dev/null || true
  wait_for_visits_to_end
}

node_files 1 "Tess Whitfield"
node_files 2 "Bob Harmsworth"
node_files 3 "Rex Doyle"
for node in 1 2 3; do start_visit $node; done
for node in 1 2 3; do
  wait_until "no socket for node $node" "caller$node" socket_of $node
  wait_for "caller$node" "PresS AnY KeY To ContinuE"
  keys "caller$node" x
  wait_for "caller$node" "Your Command? [SE*]:"
done

# --- Who is on, with node 2 in a chat that the sysop started from a
# monitor.
start_monitor chat 2
wait_for chat "Your Command? [SE*]:"
keys chat C-t
wait_for caller2 "Doctor Hammer has broken in to chat with you!"
who >"$work/who"
cat "$work/who"
[ "$(wc -l <"$work/who")" = 5 ] || fail "who is on does not list three visits of one board: $(cat "$work/who")"
head -n 1 "$work/who" | grep -qE "^Node +BBS user +Game name +Where +Left +Idle$" ||
  fail "who is on has no heading: $(cat "$work/who")"
line='^ +%s  %s +%s +%s +(30:00|29:[0-5][0-9]) +[0-9]+:[0-5][0-9]$'
grep -qE "$(printf "$line" 1 "Tess Whitfield" "Tessa Tumble" outside)" "$work/who" &&
  grep -qE "$(printf "$line" 2 "Bob Harmsworth" "Barnaby Fuzz" chat)" "$work/who" &&
  grep -qE "$(printf "$line" 3 "Rex Doyle" "Rex Glover" outside)" "$work/who" ||
  fail "who is on: $(cat "$work/who")"
keys chat C-t
wait_until "the chat did not end" caller2 gone caller2 "Doctor Hammer"
keys chat C-]
wait_for chat "[monitor exit 0]"

# --- A visit killed with SIGKILL leaves its socket: skipped, then replaced.
kill -9 "$(visit_pid 3)"
wait_for caller3 "[visit exit 137]"
socket_of 3 || fail "the killed visit's socket is gone; nothing stale to skip"
who >"$work/who"
cat "$work/who"
[ "$(grep -cE '^ +[0-9]+  ' "$work/who")" = 2 ] || fail "who is on lists a killed visit: $(cat "$work/who")"
# Named with its board (known from the board's running visits) and the
# socket directory, once.
grep -qxF "stale socket of $(cd "$world/host" && pwd -P) skipped in $rt: node 3 (no visit runs there; the next visit on a node replaces its socket)" \
  "$work/who" || fail "the stale socket is not reported with its board: $(cat "$work/who")"
[ "$(grep -c stale "$work/who")" = 1 ] || fail "the stale socket is reported more than once: $(cat "$work/who")"
if WMBLS_RUNTIME_DIR="$rt" "$build/wmbls-monitor" 3 >"$work/attach3" 2>&1; then
  fail "attached to a killed visit"
fi
grep -qF "no visit runs on node 3 (its socket is stale" "$work/attach3" || fail "$(cat "$work/attach3")"
tmux_ kill-session -t caller3
start_visit 3
wait_for caller3 "PresS AnY KeY To ContinuE"
who >"$work/who"
grep -qE "$(printf "$line" 3 "Rex Doyle" "Rex Glover" title)" "$work/who" ||
  fail "the visit on node 3 did not replace the stale socket: $(cat "$work/who")"
[ ! -s "$work/visit3.err" ] || fail "the new visit on node 3 reported: $(cat "$work/visit3.err")"
keys caller3 x
wait_for caller3 "Your Command? [SE*]:"

# --- A monitor that stops reading does not slow the caller. The caller on
# node 1 walks in and out of the shop 150 times with nobody watching, then again
# with a monitor attached and stopped (SIGSTOP), until its socket is full.
walk() {
  walk_start=$(date +%s%N)
  # One key at a time, each after the last one's prompt, so that the visit
  # waits (and sends the monitors its screen) between them however busy
  # the machine is.
  for walk in $(seq 150); do
    for key in E R; do
      prompts=$(caller_count 1 "Your Command?")
      keys caller1 "$key"
      tries=0
      until [ "$(caller_count 1 "Your Command?")" -gt "$prompts" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 1000 ] || fail "the caller got no prompt after \"$key\" (walk $walk)" caller1
        sleep 0.01
      done
    done
  done
  walk_ms=$((($(date +%s%N) - walk_start) / 1000000))
}
walk
alone=$walk_ms
start_monitor stopped 1
wait_for stopped "Your Command? [SE*]:"
stopped=$(monitor_pid stopped)
kill -STOP "$stopped"
walk
watched=$walk_ms
queued=$(ss -xpn 2>/dev/null | awk -v pid="pid=$stopped," 'index($0, pid) { print $3; exit }')
echo "150 walks in and out: ${alone} ms unwatched, ${watched} ms with a stopped monitor; ${queued:-?} bytes wait in the stopped monitor's socket"
[ "$watched" -le $((alone * 2 + 2000)) ] || fail "a stopped monitor slowed the caller down"
if [ -n "$queued" ]; then
  [ "$queued" -gt 60000 ] || fail "the stopped monitor's socket holds only $queued bytes: not filled"
fi
kill -CONT "$stopped"
stopped=""
caught_up() { [ "$(row stopped 1)" = "$(row caller1 1)" ] && on_screen stopped "Your Command? [SE*]:"; }
wait_until "the monitor did not catch up once it went on" stopped caught_up
keys stopped C-]
wait_for stopped "[monitor exit 0]"

# --- A socket directory made group-writable by hand: no monitor attaches,
# who is on refuses it too; the visits go on.
chmod 770 "$rt"
if WMBLS_RUNTIME_DIR="$rt" "$build/wmbls-monitor" 1 >"$work/refused" 2>&1; then
  fail "attached through a group-writable directory"
fi
grep -qF "has mode 0770: group and others must have no access (chmod 700 it)" "$work/refused" ||
  fail "the refusal does not say why: $(cat "$work/refused")"
who >/dev/null 2>&1 && fail "who is on used a group-writable directory"
# A visit that starts meanwhile offers no socket there and says so to the
# sysop only, at its end.
node_files 4 "Velma Ortiz"
start_visit 4
wait_for caller4 "PresS AnY KeY To ContinuE"
socket_of 4 && fail "a visit made its socket in a group-writable directory"
keys caller4 x
wait_for caller4 "Your Command? [SE*]:"
keys caller4 "*"
wait_for caller4 "[visit exit 0]"
grep -qF "No monitor for node 4: the monitor directory $rt has mode 0770" "$work/visit4.err" ||
  fail "the visit on node 4 did not report the directory: $(cat "$work/visit4.err")"
keys caller1 E
wait_until "the visit on node 1 stopped after the refusal" caller1 on_screen caller1 "Your Command? [BELTGR]:"
chmod 700 "$rt"

# --- Another user (as root: nobody): refused by the directory, and, with
# the directory and socket opened up by hand, by the visit's check of the
# peer, which sends nothing and goes on.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1 && id nobody >/dev/null 2>&1; then
  as_nobody() { setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups "$@"; }
  if as_nobody env WMBLS_RUNTIME_DIR="$rt" "$build/wmbls-monitor" 1 >"$work/nobody" 2>&1; then
    fail "nobody attached to root's visit"
  fi
  echo "as nobody: $(cat "$work/nobody")"
  chmod 711 "$work" "$rt"
  chmod 666 "$(socket_path 1)"
  # socat ends by itself, with status 0, when the visit closes the link.
  connected=0
  as_nobody timeout 5 socat -u "UNIX-CONNECT:$(socket_path 1)" - >"$work/nobody.bytes" 2>"$work/nobody.err" ||
    connected=$?
  chmod 700 "$work" "$rt"
  chmod 600 "$(socket_path 1)"
  [ "$connected" = 0 ] || fail "socat as nobody: status $connected, $(cat "$work/nobody.err")"
  [ ! -s "$work/nobody.bytes" ] || fail "the visit sent $(wc -c <"$work/nobody.bytes") bytes to nobody"
  keys caller1 R
  wait_until "the visit on node 1 stopped after refusing nobody" caller1 on_screen caller1 "Your Command? [SE*]:"
  refusals_checked=1
else
  echo "SKIPPED part: a monitor of another user needs root (and setpriv and the user nobody)"
  refusals_checked=0
fi

# --- The callers leave; their screens showed nothing of the refusals.
for node in 1 2 3; do
  keys "caller$node" "*"
  wait_for "caller$node" "[visit exit 0]"
  ! grep -aqE "refused|No monitor|chmod" "$work/caller$node.bytes" || fail "caller $node heard of the monitor"
done
if [ "$refusals_checked" = 1 ]; then
  grep -qF "Node 1 refused a monitor of user $(id -u nobody)." "$work/visit1.err" ||
    fail "the sysop was not told of the refused monitor: $(cat "$work/visit1.err")"
fi
[ -z "$(ls -A "$rt")" ] || fail "sockets left behind: $(ls -A "$rt")"
echo "PASSED: who is on, stale sockets, a stopped monitor and refused monitors"
