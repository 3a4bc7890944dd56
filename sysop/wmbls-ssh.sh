#!/bin/sh
# The SSH front for callers who each have a system account of their own
# and play as their own BBS user. An OpenSSH ForceCommand runs it as
#
#   /usr/share/wmbls/wmbls-ssh.sh <callers file> [wmbls-launch options] <host dir> <module dir>
#
# and it becomes wmbls-launch with --caller set to the BBS user of the
# session's login and the other arguments as given. The callers file, which
# only the sysop may write, holds one line per login:
#
#   <login>:<BBS user name>
#
# Empty lines and lines that begin with "#" are skipped; the first line of
# a login counts. The login is the account the session runs as; it is only
# compared with the first field, never run, expanded or made part of a
# name, and a login without a line is turned away. What the SSH client
# asked to run is never looked at.
set -eu

told_no() {
  echo "wmbls-ssh: $1" >&2
  printf '\r\nThe game cannot be started just now.\r\n'
  exit 1
}

[ $# -ge 1 ] || told_no "usage: wmbls-ssh.sh <callers file> [wmbls-launch options] <host dir> <module dir>"
callers=$1
shift
login=$(id -un) || told_no "the session's login has no name"
# A file the caller could write would let them be anybody.
if [ "$(id -u)" != 0 ] && [ -w "$callers" ]; then
  told_no "$callers may be written by $login: only the sysop may write it"
fi
[ -r "$callers" ] || told_no "cannot read $callers"

name=
found=
cr=$(printf '\r')
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%"$cr"}
  case $line in
    '#'* | '') continue ;;
    *:*) ;;
    *) continue ;;
  esac
  if [ "${line%%:*}" = "$login" ]; then
    name=${line#*:}
    found=1
    break
  fi
done <"$callers"
[ -n "$found" ] || told_no "$callers gives no BBS user for the login $login"
[ -n "$name" ] || told_no "$callers gives an empty BBS user for the login $login"

# The launcher of the same installation: <prefix>/bin beside <prefix>/share.
here=$(dirname "$0")
exec "$here/../../bin/wmbls-launch" --caller "$name" "$@"
