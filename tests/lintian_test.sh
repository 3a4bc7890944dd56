#!/bin/sh
# lintian on the package: no error, no hardening tag of any level (the
# programs are built with Debian's hardening flags), and every warning left
# is one that docs/SYSOP.md lists with its reason.
# Usage: lintian_test.sh <build directory> <version> [hardened|not-hardened]
# (a build made without the hardening flags, such as the sanitizer build,
# is not held to the hardening tags)
set -eu

if ! command -v lintian >/dev/null 2>&1; then
  echo "SKIPPED: lintian is not installed (tools/install-deps.sh installs it)"
  exit 77
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
package="$1/wmbls_${2}-1_$(dpkg --print-architecture).deb"
if [ ! -f "$package" ]; then
  echo "SKIPPED: no $package (the debian_package test makes it)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Exit status 1 is the errors found, which are shown below; above it lintian
# itself failed.
status=0
lintian --tag-display-limit 0 --display-info "$package" >"$work/report" 2>"$work/err" || status=$?
if [ "$status" -gt 1 ]; then
  cat "$work/err"
  echo "FAILED: lintian could not check the package (exit status $status)"
  exit 1
fi
if grep '^E: ' "$work/report"; then
  echo "FAILED: lintian finds errors in the package"
  exit 1
fi
if [ "${3:-hardened}" = hardened ] && grep -E '^[EWIP]: [^:]*: hardening-' "$work/report"; then
  echo "FAILED: lintian finds programs of the package built without Debian's hardening"
  exit 1
fi
# The warnings docs/SYSOP.md gives reasons for: `tag`: reason, one a line,
# in its list of lintian's warnings.
sed -n '/^### What lintian says/,/^#/p' "$source_dir/docs/SYSOP.md" |
  sed -n 's/^- `\([a-z0-9.+-]*\)`.*/\1/p' >"$work/listed"
for tag in $(sed -n 's/^W: [^:]*: \([a-z0-9.+-]*\).*/\1/p' "$work/report" | sort -u); do
  grep -qx "$tag" "$work/listed" || {
    grep "^W: [^:]*: $tag" "$work/report"
    echo "FAILED: lintian's warning $tag is not explained in docs/SYSOP.md"
    exit 1
  }
done
echo "PASSED: lintian finds no error and no hardening tag, and $(sed -n 's/^W: [^:]*: \([a-z0-9.+-]*\).*/\1/p' "$work/report" | sort -u | wc -l) warnings, each explained in docs/SYSOP.md"
