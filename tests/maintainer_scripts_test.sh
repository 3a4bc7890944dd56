#!/bin/sh
# The package's prerm and postrm against the units it ships: each script
# names every unit of sysop/ (no more, no fewer); a purge takes every
# enabling link of them, wherever `systemctl enable` put one, and no other
# link; a remove stops every unit, the sockets before the visits, and tells
# the sysop to take the module out of each board's IGM.DAT. The stops are
# tried under a systemd that is faked in a mount namespace of the test's
# own (root only; skipped elsewhere, saying so).
# Usage: maintainer_scripts_test.sh
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
debian="$source_dir/sysop/debian"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

# The units the package installs (cmake/install.cmake takes these).
for unit in "$source_dir"/sysop/*.service "$source_dir"/sysop/*.socket; do
  [ -f "$unit" ] && basename "$unit"
done | LC_ALL=C sort >"$work/shipped"
[ -s "$work/shipped" ] || fail "no units in sysop/"

for script in prerm postrm; do
  sed -n 's/^units="\(.*\)"$/\1/p' "$debian/$script" | tr ' ' '\n' | grep . | LC_ALL=C sort \
    >"$work/$script.units"
  if ! cmp -s "$work/shipped" "$work/$script.units"; then
    diff -u "$work/shipped" "$work/$script.units" || true
    fail "$script does not name the shipped units (- shipped, + named)"
  fi
done

# A purge in a throw-away root: links of every unit, a template's
# instance among them, and one link of another package's that stays.
root="$work/root"
system="$root/etc/systemd/system"
mkdir -p "$system/sockets.target.wants" "$system/multi-user.target.wants" \
  "$system/graphical.target.wants" "$system/multi-user.target.requires" "$root/var/log/wmbls"
while read -r unit; do
  case $unit in
    *.socket) wants=sockets.target.wants ;;
    *@.service) wants=multi-user.target.wants unit="${unit%@.service}@7.service" ;;
    *) wants=multi-user.target.wants ;;
  esac
  ln -s "/usr/lib/systemd/system/$unit" "$system/$wants/$unit"
done <"$work/shipped"
ln -s /usr/lib/systemd/system/wmbls-web-nginx.service "$system/graphical.target.wants/"
ln -s /usr/lib/systemd/system/wmbls-web.socket "$system/multi-user.target.requires/"
ln -s /usr/lib/systemd/system/other.socket "$system/sockets.target.wants/other.socket"
echo "a report" >"$root/var/log/wmbls/telnet.log"
DPKG_ROOT="$root" sh "$debian/postrm" remove >/dev/null
[ "$(find "$system" -name 'wmbls*' | wc -l)" -gt 0 ] || fail "a remove took the enabling links"
[ -f "$root/var/log/wmbls/telnet.log" ] || fail "a remove took the logs"
DPKG_ROOT="$root" sh "$debian/postrm" purge >/dev/null
left=$(find "$system" -name 'wmbls*')
[ -z "$left" ] || fail "a purge left enabling links: $left"
[ -L "$system/sockets.target.wants/other.socket" ] || fail "a purge took another package's link"
[ ! -e "$root/var/log/wmbls" ] || fail "a purge left the logs"

# What a remove tells the sysop, once; an upgrade tells nothing.
said=$(DPKG_ROOT="$root" sh "$debian/prerm" remove)
[ "$(printf '%s\n' "$said" | grep -c .)" = 1 ] || fail "a remove says more than one line: $said"
printf '%s\n' "$said" | grep -qF '"wmbls-setup remove <host dir>" for each board' ||
  fail "a remove does not tell the sysop to run wmbls-setup remove for each board: $said"
[ -z "$(DPKG_ROOT="$root" sh "$debian/prerm" upgrade 1.0.0-1)" ] || fail "an upgrade tells the sysop to remove the module"
echo "the scripts name every shipped unit; a purge takes all their links and only theirs"

# The stops, under a systemd faked for the scripts alone: /run a tmpfs of
# a mount namespace of their own holding /run/systemd/system, and a
# deb-systemd-invoke that notes what it is asked.
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null 2>&1; then
  echo "SKIPPED: the stops need root and unshare for a systemd faked in a namespace of their own"
  exit 77
fi
mkdir "$work/bin"
cat >"$work/bin/deb-systemd-invoke" <<EOF
#!/bin/sh
echo "\$*" >>"$work/invoked"
EOF
cat >"$work/bin/systemctl" <<EOF
#!/bin/sh
echo "systemctl \$*" >>"$work/invoked"
EOF
chmod 755 "$work/bin/deb-systemd-invoke" "$work/bin/systemctl"
if ! unshare --mount --propagation private sh -c '
    mount -t tmpfs none /run && mkdir -p /run/systemd/system &&
    PATH="$1/bin:$PATH" sh "$2/prerm" remove >/dev/null &&
    PATH="$1/bin:$PATH" sh "$2/postrm" remove' sh "$work" "$debian" 2>"$work/unshare.err"; then
  if [ ! -f "$work/invoked" ]; then
    echo "SKIPPED: no mount namespace could be made here: $(cat "$work/unshare.err")"
    exit 77
  fi
  fail "the scripts failed under a systemd: $(cat "$work/unshare.err")"
fi
{
  while read -r unit; do
    case $unit in
      *@.service) echo "stop ${unit%@.service}@*.service" ;;
      *) echo "stop $unit" ;;
    esac
  done <"$work/shipped"
  echo "systemctl --system daemon-reload"
} | LC_ALL=C sort >"$work/wanted"
LC_ALL=C sort "$work/invoked" >"$work/got"
if ! cmp -s "$work/wanted" "$work/got"; then
  diff -u "$work/wanted" "$work/got" || true
  fail "a remove does not stop every shipped unit (- wanted, + done)"
fi
# No caller comes in while the visits are being stopped.
last_socket=$(grep -n '\.socket$' "$work/invoked" | tail -n 1 | cut -d: -f1)
first_visit=$(grep -n '@\*\.service$' "$work/invoked" | head -n 1 | cut -d: -f1)
[ "$last_socket" -lt "$first_visit" ] || fail "a remove stops visits before the sockets: $(cat "$work/invoked")"
echo "PASSED: prerm and postrm name every shipped unit; a remove stops them all, sockets first, and a purge takes their links"
