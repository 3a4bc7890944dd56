#!/bin/sh
# A build tree configured and built while scdoc was missing makes and
# installs the manual pages once scdoc is there, without being configured
# again: `make deps` and then `make install` in that tree. scdoc is hidden
# in a mount namespace of the test's own (so it needs root).
# Usage: manpages_later_test.sh <source directory>
set -eu

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: needs root, to hide scdoc in a mount namespace"
  exit 77
fi
for tool in unshare mount cmake ninja scdoc; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed"
    exit 77
  fi
done
source_dir=$(cd "$1" && pwd)
scdoc=$(command -v scdoc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}
# without_scdoc <command>...: the command on this machine as it is without
# scdoc installed.
without_scdoc() {
  unshare --mount --propagation private sh -c \
    'mount --bind /dev/null "$0" && ! command -v scdoc >/dev/null && exec "$@"' "$scdoc" "$@"
}
unset MAKEFLAGS MFLAGS MAKELEVEL

tree="$work/build"
without_scdoc cmake -S "$source_dir" -B "$tree" -G Ninja >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configuring without scdoc"; }
grep -q "scdoc.* not found" "$work/configure.log" ||
  fail "configuring without scdoc gave no warning: $(cat "$work/configure.log")"
without_scdoc cmake --build "$tree" --target man_pages >"$work/first.log" 2>&1 ||
  { cat "$work/first.log"; fail "building the pages without scdoc failed the build"; }
grep -q "scdoc not found: manual page wmbls.6 not made" "$work/first.log" ||
  fail "no warning that the pages were not made: $(cat "$work/first.log")"
[ ! -e "$tree/man/wmbls.6.gz" ] || fail "a page was made without scdoc"

# scdoc is installed now: the same tree makes the pages and installs them.
cmake --build "$tree" --target man_pages >"$work/second.log" 2>&1 ||
  { cat "$work/second.log"; fail "building the pages with scdoc"; }
cmake --install "$tree" --component manpages --prefix "$work/installed" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "installing the pages"; }
for page in man6/wmbls.6 man8/wmbls-setup.8 man8/wmbls-monitor.8; do
  gzip -dc "$work/installed/share/man/$page.gz" 2>/dev/null | grep -q '^\.TH ' ||
    fail "$page.gz was not installed once scdoc was there: $(ls -R "$work/installed" 2>&1)"
done
echo "PASSED: a tree built without scdoc makes and installs the pages once scdoc is there"
