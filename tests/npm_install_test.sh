#!/bin/sh
# The web page's npm step (cmake/npm_install.cmake) without a network: the
# packages already in the build tree are kept, with npm not run at all once
# stamped; without them the step fails and says what is missing.
# Usage: npm_install_test.sh <source directory> <build directory>
set -eu
source_dir=$1
build=$2
if ! command -v npm >/dev/null 2>&1; then
  echo "SKIPPED: npm is not installed"
  exit 77
fi
[ -d "$build/web/node_modules/@xterm/xterm" ] || {
  echo "FAILED: $build/web/node_modules holds no packages: the build installs them"
  exit 1
}
# Inside the build tree, so that its packages can be linked, file by file,
# rather than copied; npm never writes through a link into them.
work=$(mktemp -d -p "$build" npm-test.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
fail() {
  echo "FAILED: $*"
  [ -f "$work/out" ] && cat "$work/out"
  exit 1
}
# A registry nobody answers on, and a cache of the test's own.
export npm_config_registry=http://127.0.0.1:9/ npm_config_fetch_retries=0
export npm_config_cache="$work/cache"
step() { # step <npm> <tree> <stamp>
  cmake -DNPM="$1" -DSOURCE="$source_dir/web" -DTREE="$2" -DSTAMP="$3" \
    -P "$source_dir/cmake/npm_install.cmake" >"$work/out" 2>&1
}
lock_hash=$(sha256sum "$source_dir/web/package-lock.json" | cut -d' ' -f1)

# Packages there (the build's, linked), but no stamp yet: kept, and stamped.
mkdir "$work/there"
cp -al "$build/web/node_modules" "$work/there/node_modules" 2>/dev/null ||
  cp -a "$build/web/node_modules" "$work/there/node_modules"
rm -f "$work/there/node_modules/.wmbls-lock"
step npm "$work/there" "$work/there.stamp" || fail "the packages already there were not kept"
[ "$(cat "$work/there.stamp")" = "$lock_hash" ] || fail "the stamp does not name the lock file"
cmp -s "$source_dir/web/package-lock.json" "$work/there/package-lock.json" ||
  fail "the lock file was not copied beside the packages"
# Stamped for this lock file: npm is not even asked.
step false "$work/there" "$work/there.stamp" || fail "npm was run although the packages were stamped"
# A stamp of another lock file: the packages are checked again, offline.
echo other >"$work/there.stamp"
step npm "$work/there" "$work/there.stamp" || fail "packages of a changed lock were not checked offline"
[ "$(cat "$work/there.stamp")" = "$lock_hash" ] || fail "the stamp was not renewed"

# No packages and no network: the step fails and says what is missing.
mkdir "$work/none"
if step npm "$work/none" "$work/none.stamp"; then fail "the step passed with no packages and no network"; fi
grep -q "npm ci could not install the web page's packages" "$work/out" ||
  fail "the failure does not say what is missing"
grep -q "web/package-lock.json" "$work/out" || fail "the failure does not name the lock file"
[ ! -e "$work/none.stamp" ] || fail "a failed install was stamped"
echo "PASSED: the npm step keeps the packages there without a network, and says what is missing"
