#!/bin/sh
# `make deb`: the package's metadata and file list, and a whole visit of
# the demo host from the package's tree unpacked into a directory of its own.
# Usage: deb_test.sh <build directory> <version>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$2
tmux_target=visit
needs="the packaged module cannot be visited here"
. "$source_dir/tests/tmux_harness.sh"
need_tools "no Debian package can be made here" dpkg-deb dpkg-shlibdeps cpack make
. "$source_dir/tests/installed_tree.sh"
unset MAKEFLAGS MFLAGS MAKELEVEL

# The first package of the release: Debian revision 1.
package="$build/wmbls_${version}-1_$(dpkg --print-architecture).deb"
rm -f "$package"
deps_first deb 'cpack -G DEB'
make -s -C "$source_dir" deb BUILD="$build" >"$work/deb.log" 2>&1 ||
  { cat "$work/deb.log"; fail "make deb"; }
[ -f "$package" ] || fail "make deb made no $package"

dpkg-deb --info "$package" >"$work/info"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[ "$(field Package)" = wmbls ] || fail "package name \"$(field Package)\""
[ "$(field Version)" = "$version-1" ] || fail "version \"$(field Version)\""
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
[ "$(field Section)" = net ] || fail "section \"$(field Section)\""
# The maintainer scripts that make the system user and its directories.
for script in postinst prerm postrm; do
  grep -Eq "^ +[0-9]+ bytes, +[0-9]+ lines +\* +$script +#!/bin/sh$" "$work/info" ||
    fail "no executable $script in the package: $(cat "$work/info")"
  dpkg-deb --ctrl-tarfile "$package" | tar -xOf - "./$script" | cmp -s - "$source_dir/sysop/debian/$script" ||
    fail "the package's $script is not sysop/debian/$script"
done
field Maintainer | grep -q '^[^<]* <[^>]*@[^>]*>$' || fail "maintainer \"$(field Maintainer)\""
# Dependencies found from the programs' shared libraries, with versions.
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1; do
  case ", $depends" in
    *", $library (>= "*) ;;
    *) fail "$library is not among the dependencies: $depends" ;;
  esac
done
[ "$(field Description)" = \
  "The Wimblestall of Glimmerfold, an in-game module for the Quorvex door game" ] ||
  fail "short description \"$(field Description)\""
# The long description: indented lines after the short one, with a paragraph break.
long=$(sed -n '/^ Description: /,$p' "$work/info" | tail -n +2)
[ "$(echo "$long" | grep -c '^  ')" -ge 8 ] || fail "long description too short: $long"
[ "$(echo "$long" | head -n 1)" = "  A multi-node BBS door game starts the module for one caller on one node. The" ] ||
  fail "the long description starts with \"$(echo "$long" | head -n 1)\""
echo "$long" | grep -qx '  \.' || fail "the long description has no paragraph break"
echo "$long" | grep -q 'wmbls-setup' || fail "the long description does not name the installer"

# The file list: everything under /usr, owned by root, the programs executable.
dpkg-deb --contents "$package" >"$work/contents"
awk '{print $NF}' "$work/contents" | grep -v '/$' | grep '^\./usr/' | sed 's|^\./usr/||' |
  LC_ALL=C sort >"$work/packaged"
expected_files /usr >"$work/expected"
if ! cmp -s "$work/expected" "$work/packaged"; then
  echo "FAILED: the package's files differ from the expected ones (- expected, + packaged):"
  diff -u "$work/expected" "$work/packaged" | tail -n +3
  exit 1
fi
# Outside /usr only the log rotation, in /etc, and a conffile there.
[ "$(awk '{print $NF}' "$work/contents" | grep -v '/$' | grep -v '^\./usr/')" = ./etc/logrotate.d/wmbls ] ||
  fail "the package holds files outside /usr: $(awk '{print $NF}' "$work/contents" | grep -v '^\./usr/')"
dpkg-deb --ctrl-tarfile "$package" | tar -xOf - ./conffiles | grep -qx /etc/logrotate.d/wmbls ||
  fail "/etc/logrotate.d/wmbls is not a conffile of the package"
awk '$2 != "root/root" {print}' "$work/contents" | grep . && fail "files not owned by root"
for program in usr/bin/wmbls usr/bin/wmbls-setup usr/bin/wmbls-monitor usr/bin/wmbls-launch \
  usr/share/wmbls/wmbls-node.sh usr/share/wmbls/wmbls-ssh.sh \
  usr/share/doc/wmbls/examples/wmbls-telnet-inetd.sh; do
  grep -q "^-rwxr-xr-x .* \./$program$" "$work/contents" || fail "$program is not executable"
done
# Stripped programs: no debugging sections left.
root="$work/root"
dpkg -x "$package" "$root"
for program in wmbls wmbls-setup wmbls-monitor wmbls-launch; do
  if command -v readelf >/dev/null 2>&1 && readelf -S "$root/usr/bin/$program" | grep -q '\.debug_'; then
    fail "usr/bin/$program is not stripped"
  fi
done

check_tree "$root/usr" /usr
check_documented_paths "$root/usr"
for program in wmbls wmbls-setup wmbls-monitor wmbls-launch; do
  [ "$("$root/usr/bin/$program" --version)" = "$program $version" ] ||
    fail "the packaged $program --version says \"$("$root/usr/bin/$program" --version)\""
done
visit_from "$root/usr"
echo "PASSED: make deb made wmbls $version, and a visit ran from its unpacked tree"
