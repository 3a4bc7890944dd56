# Shared by the script tests that listen on a TCP port of their own; it
# only defines one function:
#
#   free_port   a port on 127.0.0.1 that nobody listens on: the first free
#               one from a start drawn at random from 20000 to 29999, below
#               the range the kernel hands out, so that tests running at
#               once (and the calls of one test) seldom meet
#
# web/test/front_probe.py's free_port keeps the same rule for the Python
# tests.

free_port() {
  port=$(($(od -An -N2 -tu2 /dev/urandom) % 10000 + 20000))
  while socat -T1 /dev/null "TCP:127.0.0.1:$port" 2>/dev/null; do port=$((port + 1)); done
  echo "$port"
}
