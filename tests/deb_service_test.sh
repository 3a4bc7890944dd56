#!/bin/sh
# The package as a service. A real dpkg -i into throw-away roots (dpkg runs
# the maintainer scripts outside a chroot, on the root it is given in
# DPKG_ROOT): the system user wmbls, /var/log/wmbls, /run/wmbls and the
# login's empty /etc/wmbls/callers made by
# systemd-sysusers and systemd-tmpfiles, and again by the useradd and mkdir
# fallback where those two are missing; a reinstall makes no second user;
# a remove keeps the logs, a purge takes them, the socket directory and the
# socket's enabling link, and leaves the user. The machine's own users are
# never touched. Then the units pass systemd-analyze verify, and a telnet
# caller sees the title through the unit's command line run as the socket's
# Accept=yes runs it (systemd-socket-activate) and through the inetd line
# run by inetd (a real one when there is one, else as inetd runs it, with
# socat), each as another user than root, as the units' user would be.
# Usage: deb_service_test.sh <build directory> <version>
set -eu

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: needs root, to install into a throw-away root and to run the visits as another user"
  exit 77
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$2
tmux_target=caller
needs="the packaged service cannot be called here"
. "$source_dir/tests/tmux_harness.sh"
need_tools "the package cannot be tried as a service here" dpkg dpkg-deb socat telnet setpriv
package="$build/wmbls_${version}-1_$(dpkg --print-architecture).deb"
if [ ! -f "$package" ]; then
  echo "SKIPPED: no $package (the debian_package test makes it)"
  exit 77
fi
. "$source_dir/tests/installed_tree.sh"
# The visits run as nobody and must reach the demo host under $work.
chmod 755 "$work"
services=""
cleanup_more() {
  for pid in $services; do kill "$pid" 2>/dev/null || true; done
}

passwd_before=$(cksum </etc/passwd)
group_before=$(cksum </etc/group)

# new_root <dir>: an empty system with root as its only user and an empty
# package database.
new_root() {
  mkdir -p "$1/etc" "$1/var/lib/dpkg/info" "$1/var/lib/dpkg/updates"
  : >"$1/var/lib/dpkg/status"
  : >"$1/var/lib/dpkg/available"
  echo 'root:x:0:0:root:/root:/bin/sh' >"$1/etc/passwd"
  echo 'root:x:0:' >"$1/etc/group"
}
# dpkg_in <root> <dpkg arguments>: the libraries the package depends on are
# the machine's, not the throw-away root's.
dpkg_in() {
  target=$1
  shift
  dpkg --root="$target" --force-script-chrootless --force-depends --log=/dev/null "$@" \
    >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg $* in $target"; }
}

# check_made <root> <how> [size]: the user, its group, its two directories
# and the callers file (empty, or of <size> bytes).
check_made() {
  target=$1
  how=$2
  [ "$(grep -c '^wmbls:' "$target/etc/passwd")" = 1 ] ||
    fail "$how: not one user wmbls: $(cat "$target/etc/passwd")"
  IFS=: read -r _ _ uid gid _ home shell <<EOF
$(grep '^wmbls:' "$target/etc/passwd")
EOF
  [ "$uid" -gt 0 ] && [ "$uid" -lt 1000 ] || fail "$how: user wmbls has uid $uid, not a system user's"
  [ "$home" = /nonexistent ] && [ "$shell" = /usr/sbin/nologin ] ||
    fail "$how: user wmbls has home $home and shell $shell"
  grep -q "^wmbls:[^:]*:$gid:" "$target/etc/group" || fail "$how: no group wmbls with gid $gid"
  [ "$(stat -c '%u:%g %a' "$target/run/wmbls")" = "$uid:$gid 700" ] ||
    fail "$how: /run/wmbls is $(stat -c '%u:%g %a' "$target/run/wmbls")"
  [ "$(stat -c '%u:%g %a' "$target/var/log/wmbls")" = "$uid:$gid 750" ] ||
    fail "$how: /var/log/wmbls is $(stat -c '%u:%g %a' "$target/var/log/wmbls")"
  # The login's callers file: root's, for the launcher's group to read.
  [ "$(stat -c '%u:%g %a %s' "$target/etc/wmbls/callers")" = "0:$gid 640 ${3:-0}" ] ||
    fail "$how: /etc/wmbls/callers is $(stat -c '%u:%g %a %s' "$target/etc/wmbls/callers")"
}

# install_and_purge <root> <how>: install, reinstall, remove and purge.
install_and_purge() {
  target=$1
  how=$2
  new_root "$target"
  dpkg_in "$target" -i "$package"
  check_made "$target" "$how"
  first_user=$(grep '^wmbls:' "$target/etc/passwd")
  # A caller the sysop added stays through the next install.
  echo "Velma Ortiz:\$y\$j9T\$x" >"$target/etc/wmbls/callers"
  dpkg_in "$target" -i "$package"
  check_made "$target" "$how, installed again" "$(stat -c %s "$target/etc/wmbls/callers")"
  grep -q '^Velma Ortiz:' "$target/etc/wmbls/callers" ||
    fail "$how: installing again emptied /etc/wmbls/callers"
  [ "$(grep '^wmbls:' "$target/etc/passwd")" = "$first_user" ] ||
    fail "$how: installing again changed the user: $(grep '^wmbls:' "$target/etc/passwd")"

  # What the service's use leaves: a log, and the socket enabled.
  echo "a report" >"$target/var/log/wmbls/telnet.log"
  mkdir -p "$target/etc/systemd/system/sockets.target.wants"
  ln -s /usr/lib/systemd/system/wmbls-telnet.socket \
    "$target/etc/systemd/system/sockets.target.wants/wmbls-telnet.socket"
  dpkg_in "$target" --remove wmbls
  [ ! -e "$target/usr/bin/wmbls" ] || fail "$how: the programs are still there after a remove"
  [ -f "$target/var/log/wmbls/telnet.log" ] || fail "$how: a remove took the logs"
  dpkg_in "$target" --purge wmbls
  for gone_path in var/log/wmbls run/wmbls etc/wmbls etc/systemd/system/sockets.target.wants/wmbls-telnet.socket; do
    [ ! -e "$target/$gone_path" ] && [ ! -L "$target/$gone_path" ] ||
      fail "$how: /$gone_path is still there after a purge"
  done
  [ -z "$(find "$target/usr" -type f 2>/dev/null)" ] ||
    fail "$how: files left after a purge: $(find "$target/usr" -type f)"
  [ "$(grep '^wmbls:' "$target/etc/passwd")" = "$first_user" ] ||
    fail "$how: a purge took or changed the system user"
}

if command -v systemd-sysusers >/dev/null 2>&1 && command -v systemd-tmpfiles >/dev/null 2>&1; then
  install_and_purge "$work/with-systemd" "with systemd-sysusers and systemd-tmpfiles"
  echo "installed and purged with systemd-sysusers and systemd-tmpfiles"
else
  echo "note: no systemd-sysusers or systemd-tmpfiles here; only the fallback is tried"
fi

# The fallback: the machine's commands, less systemd's two.
command -v useradd >/dev/null 2>&1 || fail "no useradd, which the fallback needs"
mkdir "$work/bin"
for program in /usr/bin/* /usr/sbin/*; do
  case ${program##*/} in
    systemd-sysusers | systemd-tmpfiles) ;;
    *) [ -e "$work/bin/${program##*/}" ] || ln -s "$program" "$work/bin/${program##*/}" ;;
  esac
done
PATH="$work/bin" install_and_purge "$work/without-systemd" "with useradd and mkdir"
echo "installed and purged with useradd and mkdir"

[ "$(cksum </etc/passwd)" = "$passwd_before" ] && [ "$(cksum </etc/group)" = "$group_before" ] ||
  fail "the machine's own users or groups were changed"

# ---------------------------------------------------------------------------
# The units and the inetd line, from the package's tree.

tree="$work/tree"
dpkg-deb -x "$package" "$tree"
units="$tree/usr/lib/systemd/system"
# The programs are looked for where the tree is unpacked.
if command -v systemd-analyze >/dev/null 2>&1; then
  mkdir "$work/units"
  for unit in "$units"/*; do
    sed "s|/usr/bin/|$tree/usr/bin/|g" "$unit" >"$work/units/${unit##*/}"
  done
  systemd-analyze verify --man=no "$work/units"/* >"$work/verify" 2>&1 ||
    { cat "$work/verify"; fail "systemd-analyze verify refused the units"; }
  [ ! -s "$work/verify" ] || { cat "$work/verify"; fail "systemd-analyze verify warned"; }
  echo "the units pass systemd-analyze verify"
else
  echo "note: no systemd-analyze here; the units were not verified"
fi

# A demo host where the units and the inetd line look for the host game,
# owned by the user the visits run as. The machine has no user wmbls (the
# test never makes one on it): nobody stands in for it.
demo="$work/demo"
"$build/make_demo_host" "$demo" "$source_dir" >/dev/null
chown -R nobody:nogroup "$demo"
# stand_in <text>: the package's paths and user as they are here.
stand_in() {
  printf '%s\n' "$1" | sed -e "s|/srv/quorvex/wmbls|$demo/module|g" -e "s|/srv/quorvex|$demo/host|g" \
    -e "s|/usr/bin/|$tree/usr/bin/|g" -e "s|/var/log/wmbls|$work/log|g" -e "s|/run/wmbls|$work/run|g" \
    -e "s|/etc/wmbls/callers|$work/callers|g"
}
# The callers file as the package makes it, root's and the visits' group's
# to read, with the demo's caller in it: "rose garden", hashed by mkpasswd.
echo 'Tess Whitfield:$2b$05$uMTbPWwDqfKIRtHZ5YuJ0O0lauGhkIBtY018JaQJYxc3ZA6RWa6nO' >"$work/callers"
chown root:nogroup "$work/callers"
chmod 640 "$work/callers"
# The two directories as the package's tmpfiles.d makes them.
for directory in run:700 log:750; do
  mkdir "$work/${directory%:*}"
  chown nobody:nogroup "$work/${directory%:*}"
  chmod "${directory#*:}" "$work/${directory%:*}"
done

. "$source_dir/tests/free_port.sh"
# call <port> <what>: a telnet caller logs in, sees the title, enters and
# leaves.
call() {
  # A terminal of each call's own: killing the last session would end the
  # tmux server, and the next session could meet it on its way out.
  tmux_target="caller-$2"
  tmux_ new-session -d -s "$tmux_target" -x 80 -y 25 "telnet 127.0.0.1 $1; echo '[exit]'; sleep 60"
  wait_for "Name:"
  keys -l "Tess Whitfield"
  keys Enter
  wait_for "Password:"
  keys -l "rose garden"
  keys Enter
  wait_for "PresS AnY KeY To ContinuE"
  on_screen "rose garden" && fail "the password was echoed on the caller's screen"
  sockets=$(find "$work/run" -maxdepth 1 -type s -name 'node1-*' 2>/dev/null)
  [ -n "$sockets" ] || [ "$2" != unit ] ||
    fail "the unit's visit offers no monitor socket in its WMBLS_RUNTIME_DIR"
  keys x
  wait_for "Your Command? [SE*]:"
  keys '*'
  wait_for "Connection closed by foreign host."
}
# serve START LOG: the server START starts, listening on $port (see
# on_free_port), and ended with the test.
serve() {
  on_free_port "$1" "$2" || fail "nothing listens on port $port: $(cat "$2")"
  services="$services $server"
}

# The socket unit's Accept=yes, as systemd runs it: one service per
# connection, the connection on standard input and output, as the
# service's user, with its environment.
unit="$units/wmbls-telnet@.service"
[ "$(sed -n 's/^User=//p' "$unit")" = wmbls ] && [ "$(sed -n 's/^Group=//p' "$unit")" = wmbls ] ||
  fail "the service does not run as the package's user wmbls"
command_line=$(stand_in "$(sed -n 's/^ExecStart=//p' "$unit")")
environment=$(stand_in "$(sed -n 's/^Environment=//p' "$unit")")
if command -v systemd-socket-activate >/dev/null 2>&1; then
  socket_unit() {
    # shellcheck disable=SC2086
    systemd-socket-activate --listen="127.0.0.1:$port" --accept --inetd \
      setpriv --reuid=nobody --regid=nogroup --clear-groups env $environment $command_line \
      >"$work/unit.log" 2>&1 &
    server=$!
  }
  serve socket_unit "$work/unit.log"
  call "$port" unit
  echo "a caller of the socket unit's service saw the title"
else
  echo "note: no systemd-socket-activate here; the unit's command line was not called"
fi

# The inetd line: service, socket type, protocol, wait, user, program, and
# the program's arguments from its name on.
line=$(grep -v '^#' "$tree/usr/share/doc/wmbls/examples/wmbls-telnet.inetd.conf" | grep .)
set -- $line
[ "$5" = wmbls ] || fail "the inetd line does not run as the package's user wmbls: $line"
shift 5
inetd_command=$(stand_in "$*")
# The monitor's sockets in a directory of the user's own, as the visit's
# default directory would be.
mkdir -m 700 "$work/inetd-run"
chown nobody:nogroup "$work/inetd-run"
export WMBLS_RUNTIME_DIR="$work/inetd-run"
inetd=$(command -v inetd || command -v "${WMBLS_INETD:-inetd}" || true)
if [ -n "$inetd" ]; then
  inetd_line() {
    echo "127.0.0.1:$port stream tcp nowait nobody $inetd_command" >"$work/inetd.conf"
    "$inetd" -d "$work/inetd.conf" >"$work/inetd.log" 2>&1 &
    server=$!
  }
  how="inetd ($inetd)"
else
  # As inetd runs it: the connection on standard input, output and error.
  program=${inetd_command%% *}
  arguments=${inetd_command#* }
  inetd_line() {
    socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" \
      "EXEC:$program ${arguments#* },nofork,stderr,su=nobody" >"$work/inetd.log" 2>&1 &
    server=$!
  }
  how="socat as inetd runs it (no inetd here)"
fi
serve inetd_line "$work/inetd.log"
call "$port" inetd
[ -f "$work/log/telnet.log" ] || fail "the inetd line's --log wrote nothing to the log directory"
echo "a caller of the inetd line through $how saw the title"
echo "PASSED: the package made its user and directories with and without systemd's tools, purged them, and its units and inetd line took telnet callers"
