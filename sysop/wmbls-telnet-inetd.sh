#!/bin/sh
# One telnet caller of the Wimblestall who plays as a fixed BBS user whose
# name holds a blank. inetd cuts the arguments of its line at blanks, so
# the line cannot pass such a name itself; it runs this script instead.
# Install it executable in the module's directory (install -m 755, as
# inetd runs it by its name), change the name, the paths and --nodes to
# fit the host, and name it in /etc/inetd.conf:
#   telnet stream tcp nowait wmbls /srv/quorvex/wmbls/telnet-caller.sh telnet-caller.sh
# (socat runs it the same way: EXEC:/srv/quorvex/wmbls/telnet-caller.sh,nofork).
# After `make install` the launcher is /usr/local/bin/wmbls-launch.
exec /usr/bin/wmbls-launch --telnet --caller "Velma Ortiz" --nodes 1-8 --log /var/log/wmbls/telnet.log /srv/quorvex /srv/quorvex/wmbls
