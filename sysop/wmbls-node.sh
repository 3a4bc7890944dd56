#!/bin/sh
# Starts the Wimblestall for one node of the host game. Install it in the
# module's directory under the name the host's list of modules gives it:
#
#   install -m 755 /usr/share/wmbls/wmbls-node.sh /srv/bbs/wmbls/WMBLS.EXE
#
# The host game runs it in its own directory as
#   WMBLS.EXE N<node> #<module directory>
# and the arguments are handed on to the module unchanged.

# The node's serial line, when it is not /dev/ttyS0 to /dev/ttyS3: the
# device the node's modem file means by COM1 (WMBLS_COM2 to WMBLS_COM4 for
# the other ports). Take the "#" away from the nodes that need one.
node=
for argument in "$@"; do
  case $argument in
    [Nn]*) node=${argument#?} ;;
  esac
done
case $node in
  # 1) WMBLS_COM1=/dev/ttyUSB0 ;;
  # 2) WMBLS_COM1=/dev/ttyUSB1 ;;
  *) ;;
esac
[ -n "${WMBLS_COM1:-}" ] && export WMBLS_COM1

# Without a terminal (a node run by a service), the module's reports for
# the sysop go to a log of the node in the module's directory.
module_directory=
for argument in "$@"; do
  case $argument in
    \#*) module_directory=${argument#?} ;;
  esac
done
if [ ! -t 2 ] && [ -n "$module_directory" ] && [ -n "$node" ]; then
  exec 2>>"${module_directory%/}/node$node.log"
fi

# The installed module: the one on the PATH, else where the package or
# `make install` puts it.
PATH=$PATH:/usr/local/bin:/usr/bin
exec wmbls "$@"
