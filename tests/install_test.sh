#!/bin/sh
# `make install` with DESTDIR: the tree it lays out under PREFIX, and a
# whole visit of the demo host from that tree.
# Usage: install_test.sh <build directory> <version>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$2
tmux_target=visit
needs="the installed module cannot be visited here"
. "$source_dir/tests/tmux_harness.sh"
. "$source_dir/tests/installed_tree.sh"
if ! command -v make >/dev/null 2>&1; then
  echo "SKIPPED: make is not installed"
  exit 77
fi
# A make of its own, as typed in a shell, not a part of an outer make.
unset MAKEFLAGS MFLAGS MAKELEVEL

deps_first install 'cmake --install'
destdir="$work/dest"
make -s -C "$source_dir" install BUILD="$build" DESTDIR="$destdir" PREFIX=/opt/wmbls \
  >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "make install"; }
[ -d "$destdir/opt/wmbls" ] || fail "nothing was installed under DESTDIR/PREFIX"
[ "$(ls "$destdir")" = opt ] || fail "make install wrote outside PREFIX: $(ls "$destdir")"
check_tree "$destdir/opt/wmbls" /opt/wmbls
[ "$("$destdir/opt/wmbls/bin/wmbls-setup" --version)" = "wmbls-setup $version" ] ||
  fail "wmbls-setup --version says \"$("$destdir/opt/wmbls/bin/wmbls-setup" --version)\""
visit_from "$destdir/opt/wmbls"
echo "PASSED: make install laid out the tree, and a visit ran from it"
