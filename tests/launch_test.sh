#!/bin/sh
# The launcher of telnet and SSH callers as the system's servers start it,
# against a demo host of its own:
#   refusals  a host or module directory that is not there, --nodes the
#             module cannot address and other command lines it does not
#             take, and a node lock that cannot be opened: each with its
#             message, its exit status, the caller's line, and nothing
#             written in the host directory
#   nobody    the same for a host directory that the launcher's user cannot
#             write or cannot read, run as the user nobody (needs root)
#   links     the user nobody plants each node file (MODEM, TimeLeft,
#             QUORVEX and the NODE lock) as a link to a file of root's in
#             a host directory all may write in: the launcher, run as
#             root, refuses each naming the link and leaves the file as it
#             was; and the one warning line for directories others may read
#             (needs root)
#   socat     a caller whose BBS user name holds a blank, through socat
#             with the line of docs/SYSOP.md and through the start script
#             the inetd line runs (needs socat)
# Usage: launch_test.sh <build directory> refusals|nobody|links|socat
set -eu

build=$(cd "$1" && pwd)
part=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
launch="$build/wmbls-launch"

case $part in
  nobody | links)
    if [ "$(id -u)" != 0 ]; then
      echo "SKIPPED: running the launcher as the user nobody needs root"
      exit 77
    fi
    command -v setpriv >/dev/null 2>&1 || {
      echo "SKIPPED: setpriv is not installed, so the launcher cannot be run as nobody"
      exit 77
    }
    ;;
  socat)
    command -v socat >/dev/null 2>&1 || {
      echo "SKIPPED: socat is not installed"
      exit 77
    }
    ;;
esac

work=$(mktemp -d)
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  chmod -R u+rwx "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
# The user nobody must be able to reach the demo host.
chmod 755 "$work"
"$build/make_demo_host" "$work/demo" "$source_dir" >/dev/null
host="$work/demo/host"
module="$work/demo/module"

fail() {
  echo "FAILED: $*"
  exit 1
}

# Every name, mode and content in a directory, to see that nothing changed.
state() { (cd "$1" && ls -la --time-style=+ . && cat ./* 2>/dev/null | cksum) 2>&1; }

# expect <status> <stderr's first line> <as> <arguments...>: runs the
# launcher (as the user <as>, or "-" for this one) with no caller on the
# line; checks the status, the report, that the caller was told that the
# game cannot be started, and that the host directory is as it was.
expect() {
  want_status=$1
  want_error=$2
  as=$3
  shift 3
  state "$host" >"$work/before"
  status=0
  if [ "$as" = - ]; then
    "$launch" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
  else
    setpriv --reuid="$as" --regid="$(id -g "$as")" --clear-groups \
      "$launch" "$@" </dev/null >"$work/out" 2>"$work/err" || status=$?
  fi
  [ "$status" = "$want_status" ] ||
    fail "wmbls-launch $* ended with $status, not $want_status; stderr: $(cat "$work/err")"
  [ "$(head -n 1 "$work/err")" = "$want_error" ] ||
    fail "wmbls-launch $*: standard error is \"$(cat "$work/err")\", not \"$want_error\""
  printf '\r\nThe game cannot be started just now.\r\n' >"$work/told"
  cmp -s "$work/told" "$work/out" || fail "wmbls-launch $*: the caller was told \"$(cat "$work/out")\""
  grep -q 'busy' "$work/out" "$work/err" && fail "wmbls-launch $*: called a node busy"
  state "$host" >"$work/after"
  cmp -s "$work/before" "$work/after" || {
    diff "$work/before" "$work/after" || true
    fail "wmbls-launch $* changed the host directory"
  }
}

range="--nodes takes FIRST-LAST within 1-99: the module reads 2 digits of its node number, and node 0 is the local one"

refusals() {
  # Directories that are not there: named, with the system's reason.
  expect 1 "wmbls-launch: cannot use the host directory $work/no-such-host: No such file or directory" \
    - "$work/no-such-host" "$module"
  [ ! -e "$work/no-such-host" ] || fail "the missing host directory was made"
  expect 1 "wmbls-launch: cannot use the host directory $host/IGM.DAT: Not a directory" \
    - "$host/IGM.DAT" "$module"
  expect 1 "wmbls-launch: cannot use the module directory $work/no-such-module/: No such file or directory" \
    - "$host" "$work/no-such-module"
  # With --log the reason goes to the log, and nothing to standard error.
  status=0
  "$launch" --log "$work/launch.log" "$work/no-such-host" "$module" </dev/null \
    >/dev/null 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "with --log the missing host directory ended with $status"
  [ ! -s "$work/err" ] || fail "with --log standard error holds: $(cat "$work/err")"
  grep -qxF "wmbls-launch: cannot use the host directory $work/no-such-host: No such file or directory" \
    "$work/launch.log" || fail "the log holds \"$(cat "$work/launch.log")\""

  # Nodes the module cannot address (it reads two digits; 0 is the local
  # node, whose files the launcher reads), and ranges that are no ranges.
  for nodes in 100-100 1-100 99-100 0-8 0 9-3; do
    expect 2 "wmbls-launch: $range" - --nodes "$nodes" "$host" "$module"
    grep -q '^usage: wmbls-launch ' "$work/err" || fail "no usage after --nodes $nodes"
  done
  [ ! -e "$host/MODEM.10" ] && [ ! -e "$host/MODEM.100" ] || fail "a node file beyond 99 was written"
  expect 2 'wmbls-launch: the first node must be a number, not "x"' - --nodes x-3 "$host" "$module"
  expect 2 "wmbls-launch: unknown option --no-such-option" - --no-such-option "$host" "$module"
  expect 2 "wmbls-launch: a host directory and a module directory are needed" - "$host"
  # A name that would add lines to the modem file.
  expect 2 "wmbls-launch: --caller takes a name without quotes or control characters" \
    - --caller "$(printf 'Velma\r\n0')" "$host" "$module"
  expect 2 "wmbls-launch: --caller takes a name without quotes or control characters" \
    - --caller 'Velma "V" Ortiz' "$host" "$module"
  expect 2 "wmbls-launch: --nodes needs a value" - "$host" "$module" --nodes
  # Names the name list cannot hold.
  long=$(printf '%081d' 0)
  expect 2 "wmbls-launch: --caller takes a name of at most 80 characters, as a line of NAMELIST.DAT holds it" \
    - --caller "$long" "$host" "$module"
  expect 2 "wmbls-launch: --caller takes a name without \"~\", which ends the name in NAMELIST.DAT" \
    - --caller "Velma~Ortiz" "$host" "$module"
  expect 2 "wmbls-launch: --caller takes a name without blanks at its ends, as NAMELIST.DAT holds it" \
    - --caller " Velma" "$host" "$module"
  # A host directory every user may write in.
  chmod 777 "$host"
  expect 1 "wmbls-launch: cannot use the host directory $host: other users may write in it (mode 0777) and so swap its files; chmod o-w $host mends it" \
    - "$host" "$module"
  chmod 755 "$host"
  echo "PASSED: the launcher refuses what it cannot serve, and says why"
}

nobody() {
  # A host directory the launcher's user cannot write in, as the packaged
  # unit's user meets one that belongs to root.
  chmod 755 "$host" "$module"
  expect 1 "wmbls-launch: cannot use the host directory $host: Permission denied" nobody "$host" "$module"
  # One it may write in and enter but cannot read: the module finds its
  # files whatever their letter case by listing the directory.
  chmod 733 "$host"
  expect 1 "wmbls-launch: cannot use the host directory $host: Permission denied" nobody "$host" "$module"
  # One it cannot enter at all.
  chmod 700 "$host"
  expect 1 "wmbls-launch: cannot use the host directory $host: Permission denied" nobody "$host" "$module"
  # One that every user may write in: another could swap its files.
  chmod 777 "$host"
  expect 1 "wmbls-launch: cannot use the host directory $host: other users may write in it (mode 0777) and so swap its files; chmod o-w $host mends it" \
    nobody "$host" "$module"
  # Directories it may use, but node 1's lock belongs to another user:
  # that node is not busy, and with no other node the game cannot start.
  chmod 755 "$host" "$module"
  chown nobody "$host" "$module" "$work/demo/data"
  : >"$host/NODE.1.LCK"
  chmod 600 "$host/NODE.1.LCK"
  expect 1 "wmbls-launch: node 1: cannot open $host/NODE.1.LCK: Permission denied" \
    nobody --nodes 1-1 "$host" "$module"
  grep -qxF "wmbls-launch: no node from 1 to 1 could be taken" "$work/err" ||
    fail "no report that no node could be taken: \"$(cat "$work/err")\""
  # The call's end in the call log names the same cause.
  tail -n 1 "$work/err" | grep -q ' call end .* node=- .* ended=error cause="no node from 1 to 1 could be taken"$' ||
    fail "the call's last line is \"$(tail -n 1 "$work/err")\""
  echo "PASSED: the launcher run as nobody names the directory and the reason"
}

# A link that nobody plants where the launcher writes one of node 2's
# files, to a file of root's: refused with the link named, the file kept.
links() {
  victim="$work/victim"
  mode_of() { stat -c %a "$1"; }
  chmod 1777 "$host"
  for name in MODEM.2 TimeLeft.2 QUORVEX.2 NODE.2.LCK; do
    printf 'root\047s own\r\n' >"$victim"
    chmod 644 "$victim"
    rm -f "$host/$name"
    setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups ln -s "$victim" "$host/$name"
    refused="$host/$name is a symbolic link of user $(id -u nobody) in a directory that others may write in (mode 1777): not followed"
    want="wmbls-launch: cannot replace $host/$name: $refused"
    [ "$name" = NODE.2.LCK ] && want="wmbls-launch: node 2: cannot open $host/$name: $refused"
    status=0
    "$launch" --nodes 2-2 --program /bin/true "$host" "$module" </dev/null >/dev/null \
      2>"$work/err" || status=$?
    [ "$status" = 1 ] || fail "$name: the launcher ended with $status; stderr: $(cat "$work/err")"
    [ "$(head -n 1 "$work/err")" = "$want" ] ||
      fail "$name: standard error is \"$(cat "$work/err")\", not \"$want\""
    [ "$(cat "$victim")" = "$(printf 'root\047s own\r\n')" ] || fail "$name: the file it leads to was written"
    [ "$(mode_of "$victim")" = 644 ] || fail "$name: the file it leads to has mode $(mode_of "$victim")"
    [ -L "$host/$name" ] || fail "$name: the link was replaced"
    rm -f "$host/$name"
  done
  chmod 755 "$host"

  # The files it makes are root's only; with the directories open to
  # others, one warning line names them.
  rm -f "$host/MODEM.2" "$host/TimeLeft.2" "$host/QUORVEX.2" "$host/NODE.2.LCK"
  chmod 755 "$host" "$module" "$work/demo/data"
  "$launch" --nodes 2-2 --program /bin/true "$host" "$module" </dev/null >/dev/null 2>"$work/err" ||
    fail "the launch failed: $(cat "$work/err")"
  for name in MODEM.2 TimeLeft.2 QUORVEX.2 NODE.2.LCK; do
    [ "$(mode_of "$host/$name")" = 600 ] || fail "$name has mode $(mode_of "$host/$name")"
  done
  closes() { echo "$1 (mode 0755; chmod o-rwx $1 closes it)"; }
  warning="wmbls-launch: warning: other users may read the players' files in the host directory $(closes "$host"), the data directory $(closes "$work/demo/data/"), the module directory $(closes "$module/")"
  [ "$(cat "$work/err")" = "$warning" ] || fail "the launcher said \"$(cat "$work/err")\", not \"$warning\""
  chmod 750 "$host" "$module" "$work/demo/data"
  "$launch" --nodes 2-2 --program /bin/true "$host" "$module" </dev/null >/dev/null 2>"$work/err" ||
    fail "the launch failed: $(cat "$work/err")"
  [ ! -s "$work/err" ] || fail "with the directories closed the launcher said \"$(cat "$work/err")\""
  echo "PASSED: no node file through another user's link, the files private, one warning line"
}

# call <node> <socat's second address>: a front on a port the kernel
# picks (port 0, which socat's notices tell), and one
# caller, who waits for the title; the node's modem file must name Velma
# Ortiz. The caller then hangs up, and the node is freed.
call() {
  node=$1
  address=$2
  rm -f "$host/MODEM.$node"
  socat -d -d "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr,fork" "$address" 2>"$work/front.err" &
  front=$!
  pids="$pids $front"
  tries=0
  port=
  until [ -n "$port" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || fail "the front did not listen: $(cat "$work/front.err")"
    sleep 0.1
    port=$(sed -n 's/.* listening on AF=2 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/front.err")
  done
  : >"$work/seen"
  # The caller's keys: a pipe held open, so the line stays up until the
  # caller hangs up.
  rm -f "$work/keys"
  mkfifo "$work/keys"
  socat - "TCP:127.0.0.1:$port" <"$work/keys" >"$work/seen" 2>/dev/null &
  caller=$!
  pids="$pids $caller"
  exec 3>"$work/keys"
  tries=0
  until grep -q "PresS AnY KeY To ContinuE" "$work/seen"; do
    tries=$((tries + 1))
    [ "$tries" -lt 150 ] ||
      fail "no title for the caller; saw \"$(cat "$work/seen")\"; log: $(cat "$work/launch.log" 2>/dev/null)"
    sleep 0.1
  done
  [ "$(head -n 1 "$host/MODEM.$node" | tr -d '\r')" = "Velma Ortiz" ] ||
    fail "MODEM.$node names \"$(head -n 1 "$host/MODEM.$node" 2>/dev/null)\""
  kill "$caller" 2>/dev/null || true
  exec 3>&-
  tries=0
  until flock -n "$host/NODE.$node.LCK" true; do
    tries=$((tries + 1))
    [ "$tries" -lt 150 ] || fail "node $node stayed busy after the caller hung up"
    sleep 0.1
  done
  kill "$front" 2>/dev/null || true
}

through_socat() {
  export WMBLS_RUNTIME_DIR="$work/monitor"
  # The line of docs/SYSOP.md, with the paths of the demo host.
  grep -qF "'EXEC:wmbls-launch --telnet --caller \\\"Velma Ortiz\\\" /srv/quorvex /srv/quorvex/wmbls,nofork'" \
    "$source_dir/docs/SYSOP.md" || fail "docs/SYSOP.md no longer shows the socat line this test runs"
  call 3 "EXEC:$launch --telnet --caller \\\"Velma Ortiz\\\" --nodes 3-3 --log $work/launch.log $host $module,nofork"

  # The start script of the inetd example, with the paths of the demo host:
  # socat runs it as inetd does, by its name alone.
  script="$source_dir/sysop/wmbls-telnet-inetd.sh"
  grep -q -- '--caller "Velma Ortiz"' "$script" || fail "$script has no --caller \"Velma Ortiz\""
  sed -e "s|/usr/bin/wmbls-launch|$launch|" -e "s|/var/log/wmbls/telnet.log|$work/launch.log|" \
    -e "s|/srv/quorvex/wmbls|$module|" -e "s|/srv/quorvex|$host|" -e "s|--nodes 1-8|--nodes 4-4|" \
    "$script" >"$work/telnet-caller.sh"
  chmod 755 "$work/telnet-caller.sh"
  call 4 "EXEC:$work/telnet-caller.sh,nofork"
  echo "PASSED: a caller named with a blank, through socat as documented"
}

case $part in
  refusals) refusals ;;
  nobody) nobody ;;
  links) links ;;
  socat) through_socat ;;
  *) fail "no such part: $part" ;;
esac
