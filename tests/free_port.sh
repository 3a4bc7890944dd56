# Shared by the script tests that listen on a TCP port of their own; it
# only defines one function:
#
#   free_port N   the first port from N on that nobody listens on
#                 (pick N from the range the kernel does not hand out)

free_port() {
  port=$1
  while socat -T1 /dev/null "TCP:127.0.0.1:$port" 2>/dev/null; do port=$((port + 1)); done
  echo "$port"
}
