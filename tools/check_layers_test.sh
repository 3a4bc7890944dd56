#!/bin/sh
# The layering check on a small tree of its own: an include that climbs a
# layer fails with a line naming it, in code and in tests alike; includes
# along the table pass, and tests may use testing/.
set -u
check="$(dirname "$0")/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/src/low" "$work/src/high" "$work/src/testing"
printf 'low:\nhigh: low\ntesting: high low\n' >"$work/src/LAYERS"
printf '#include "low/a.h"\n' >"$work/src/high/b.h"
printf '#include "low/a.h"\n#include "testing/t.h"\n' >"$work/src/low/a_test.cc"
printf '#include <string>\n' >"$work/src/low/a.h"
printf '#include "high/b.h"\n' >"$work/src/testing/t.h"
sh "$check" "$work/src" 2>"$work/out" || fail "a tree along its table was refused: $(cat "$work/out")"

printf '#include <string>\n#include "high/b.h"\n' >"$work/src/low/a.h"
if sh "$check" "$work/src" 2>"$work/out"; then fail "a climbing include passed"; fi
grep -q 'low/a.h:2: low may not include high/' "$work/out" || fail "unexpected report: $(cat "$work/out")"

printf '#include <string>\n' >"$work/src/low/a.h"
printf '#include "high/b.h"\n' >"$work/src/low/c_test.cc"
if sh "$check" "$work/src" 2>"$work/out"; then fail "a test's climbing include passed"; fi
grep -q 'low/c_test.cc:1: low may not include high/' "$work/out" || fail "unexpected report: $(cat "$work/out")"

mkdir "$work/src/stray"
rm "$work/src/low/c_test.cc"
if sh "$check" "$work/src" 2>"$work/out"; then fail "a folder missing from the table passed"; fi
grep -q 'stray: not in' "$work/out" || fail "unexpected report: $(cat "$work/out")"
echo "layering check: all cases as expected"
