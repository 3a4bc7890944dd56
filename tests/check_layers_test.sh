#!/bin/sh
# The layering check on a small tree of its own: an include that climbs a
# layer fails with a line naming it, in code and in tests alike, in src/
# and in the folders outside it; includes along the table pass; a folder
# inside src/ is a row named by its path; a test may use the rigs of
# testing/ at or below its folder, and one that includes a rig above its
# folder's row fails; a folder with code and no row fails, and so does a
# row with no folder; build trees are left out. A folder on the "pure:" line
# may include standard headers only, none of the system's (and its tests
# <gtest/...> too); others may include them all.
set -u
check="$(dirname "$0")/../tools/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/src/low" "$work/src/high" "$work/src/testing/low" "$work/src/testing/high" \
  "$work/tools/sub" "$work/build-x/gen"
printf 'pure: low\nlow:\nhigh: low\ntesting/low: low\ntesting/high: testing/low high low\n' \
  >"$work/src/LAYERS"
printf 'tools: high low\ntools/sub:\n' >>"$work/src/LAYERS"
printf '#include "low/a.h"\n#include <unistd.h>\n#include <sys/stat.h>\n' >"$work/src/high/b.h"
printf '#include "low/a.h"\n#include <gtest/gtest.h>\n#include "testing/low/t.h"\n' \
  >"$work/src/low/a_test.cc"
printf '#include "high/b.h"\n#include "testing/high/u.h"\n#include "testing/low/t.h"\n' \
  >"$work/src/high/b_test.cc"
printf '#include <string>\n#include <cstdint>\n' >"$work/src/low/a.h"
printf '#include "low/a.h"\n' >"$work/src/testing/low/t.h"
printf '#include "high/b.h"\n#include "testing/low/t.h"\n' >"$work/src/testing/high/u.h"
printf '#include "high/b.h"\n#include "own.h"\n' >"$work/tools/tool.cc"
printf '#include <string>\n' >"$work/tools/sub/inject.cc"
printf '#include "testing/low/t.h"\n' >"$work/build-x/gen/made.cc"
sh "$check" "$work" 2>"$work/out" || fail "a tree along its table was refused: $(cat "$work/out")"

# A test of the low floor that takes the rig of a floor above its own.
printf '#include "low/a.h"\n#include "testing/high/u.h"\n' >"$work/src/low/c_test.cc"
if sh "$check" "$work" 2>"$work/out"; then fail "a test's include of a rig above its folder passed"; fi
grep -q 'low/c_test.cc:2: low may not include testing/high/' "$work/out" ||
  fail "unexpected report: $(cat "$work/out")"
rm "$work/src/low/c_test.cc"
# Code that is no test takes no rig at all.
printf '#include "low/a.h"\n#include "testing/low/t.h"\n' >"$work/src/low/d.h"
if sh "$check" "$work" 2>"$work/out"; then fail "code's include of a rig passed"; fi
grep -q 'low/d.h:2: low may not include testing/low/' "$work/out" ||
  fail "unexpected report: $(cat "$work/out")"
rm "$work/src/low/d.h"
# A rig that climbs above its own row fails as any folder does.
printf '#include "high/b.h"\n' >"$work/src/testing/low/t.h"
if sh "$check" "$work" 2>"$work/out"; then fail "a rig's climbing include passed"; fi
grep -q 'testing/low/t.h:1: testing/low may not include high/' "$work/out" ||
  fail "unexpected report: $(cat "$work/out")"
printf '#include "low/a.h"\n' >"$work/src/testing/low/t.h"
# A folder that holds only folders is no row; a folder inside one that
# holds code and has no row fails.
mkdir "$work/src/testing/stray"
printf '#include "low/a.h"\n' >"$work/src/testing/stray/s.h"
if sh "$check" "$work" 2>"$work/out"; then fail "a rig without a row passed"; fi
grep -q 'src/testing/stray: not in' "$work/out" || fail "unexpected report: $(cat "$work/out")"
rm -r "$work/src/testing/stray"

printf '#include <string>\n#include "high/b.h"\n' >"$work/src/low/a.h"
if sh "$check" "$work" 2>"$work/out"; then fail "a climbing include passed"; fi
grep -q 'low/a.h:2: low may not include high/' "$work/out" || fail "unexpected report: $(cat "$work/out")"

for header in unistd.h sys/stat.h fcntl.h termios.h fstream csignal thread gtest/gtest.h; do
  printf '#include <string>\n#  include <%s>\n' "$header" >"$work/src/low/a.h"
  if sh "$check" "$work" 2>"$work/out"; then fail "a pure folder's include of <$header> passed"; fi
  grep -q "low/a.h:2: low is pure and may not include <$header>" "$work/out" ||
    fail "unexpected report: $(cat "$work/out")"
done
printf '#include <string>\n' >"$work/src/low/a.h"
printf '#include "low/a.h"\n#include <poll.h>\n' >"$work/src/low/c_test.cc"
if sh "$check" "$work" 2>"$work/out"; then fail "a pure folder's test including <poll.h> passed"; fi
grep -q 'low/c_test.cc:2: low is pure and may not include <poll.h>' "$work/out" ||
  fail "unexpected report: $(cat "$work/out")"
printf 'pure: low stray\n' >"$work/layers" && sed 1d "$work/src/LAYERS" >>"$work/layers" &&
  mv "$work/layers" "$work/src/LAYERS"
if sh "$check" "$work" 2>"$work/out"; then fail "a pure folder without a row passed"; fi
grep -q 'pure: stray has no row' "$work/out" || fail "unexpected report: $(cat "$work/out")"
sed 's/^pure: low stray$/pure: low/' "$work/src/LAYERS" >"$work/layers" &&
  mv "$work/layers" "$work/src/LAYERS"

printf '#include "high/b.h"\n' >"$work/src/low/c_test.cc"
if sh "$check" "$work" 2>"$work/out"; then fail "a test's climbing include passed"; fi
grep -q 'low/c_test.cc:1: low may not include high/' "$work/out" || fail "unexpected report: $(cat "$work/out")"
rm "$work/src/low/c_test.cc"

printf '#include "high/b.h"\n#include "testing/low/t.h"\n' >"$work/tools/tool.cc"
if sh "$check" "$work" 2>"$work/out"; then fail "a tool's include beyond its row passed"; fi
grep -q 'tools/tool.cc:2: tools may not include testing/low/' "$work/out" ||
  fail "unexpected report: $(cat "$work/out")"
printf '#include "high/b.h"\n' >"$work/tools/tool.cc"

printf '#include "sub/own.h"\n' >"$work/tools/sub/inject.cc"
sh "$check" "$work" 2>"$work/out" || fail "a subfolder's include of itself by its last name was refused"
printf '#include "low/a.h"\n' >"$work/tools/sub/inject.cc"
if sh "$check" "$work" 2>"$work/out"; then fail "a subfolder's include beyond its row passed"; fi
grep -q 'tools/sub/inject.cc:1: tools/sub may not include low/' "$work/out" ||
  fail "unexpected report: $(cat "$work/out")"
printf '#include <string>\n' >"$work/tools/sub/inject.cc"

mkdir -p "$work/fuzz"
printf '#include "low/a.h"\n' >"$work/fuzz/f.h"
if sh "$check" "$work" 2>"$work/out"; then fail "a code folder outside src/ missing from the table passed"; fi
grep -q 'fuzz: not in' "$work/out" || fail "unexpected report: $(cat "$work/out")"
rm -r "$work/fuzz"

mkdir "$work/src/stray"
if sh "$check" "$work" 2>"$work/out"; then fail "a folder missing from the table passed"; fi
grep -q 'src/stray: not in' "$work/out" || fail "unexpected report: $(cat "$work/out")"
rmdir "$work/src/stray"

printf 'bench: low\n' >>"$work/src/LAYERS"
if sh "$check" "$work" 2>"$work/out"; then fail "a row without a folder passed"; fi
grep -q 'bench: no such folder' "$work/out" || fail "unexpected report: $(cat "$work/out")"
echo "layering check: all cases as expected"
