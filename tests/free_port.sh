# Shared by the script tests that listen on a TCP port of their own; it
# only defines functions:
#
#   free_port   a port on 127.0.0.1 that nobody listens on: the first free
#               one from a start drawn at random from 20000 to 29999, below
#               the range the kernel hands out, so that tests running at
#               once (and the calls of one test) seldom meet; one may still
#               take it before the test's server does, which then cannot
#               listen ("Address already in use") and is started again on
#               another
#   listens PID PORT
#               whether process PID holds the socket that listens on the
#               port (its own, not another program's that took it first)
#   on_free_port START LOG
#               START, a function of the test's, starts a server in the
#               background on $port (taken here with free_port), its output
#               to LOG, and sets $server to its process id; this waits until
#               that process listens there. One that cannot because the port
#               was taken meanwhile ("Address already in use" in LOG) is
#               ended and started again on a new port, four times at most.
#               False when it did not listen.
#   closed_port FILE
#               a port where nothing listens, nor can come to while the
#               test runs: a process of the test's own, in the background,
#               holds a socket bound to a port the kernel picks, without
#               listening; the port goes to FILE, and $closed_pid is the
#               process to end when the test ends
#
# web/test/front_probe.py's free_port keeps the same rule for the Python
# tests.

free_port() {
  port=$(($(od -An -N2 -tu2 /dev/urandom) % 10000 + 20000))
  while socat -T1 /dev/null "TCP:127.0.0.1:$port" 2>/dev/null; do port=$((port + 1)); done
  echo "$port"
}

listens() {
  hex=$(printf '%04X' "$2")
  for inode in $(awk -v port=":$hex" 'NR > 1 && $4 == "0A" && substr($2, length($2) - 4) == port { print $10 }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null); do
    ls -l "/proc/$1/fd" 2>/dev/null | grep -qF "socket:[$inode]" && return 0
  done
  return 1
}

closed_port() {
  python3 -c 'import signal, socket
held = socket.socket()
held.bind(("127.0.0.1", 0))
print(held.getsockname()[1], flush=True)
signal.pause()' >"$1" 2>/dev/null &
  closed_pid=$!
  while [ ! -s "$1" ] && kill -0 "$closed_pid" 2>/dev/null; do sleep 0.05; done
  [ -s "$1" ]
}

on_free_port() {
  for attempt in 1 2 3 4 5; do
    port=$(free_port)
    "$1"
    waited=0
    until listens "$server" "$port"; do
      kill -0 "$server" 2>/dev/null && [ "$waited" -lt 400 ] && ! grep -q "Address already in use" "$2" || break
      waited=$((waited + 1))
      sleep 0.05
    done
    listens "$server" "$port" && return 0
    kill "$server" 2>/dev/null || true
    grep -q "Address already in use" "$2" || return 1
    echo "note: port $port was taken meanwhile (attempt $attempt); trying another"
  done
  return 1
}
