#!/bin/sh
# Every test in the list of the test program reads as what it tests: a
# parameterised case shows its name (a PrintTo beside its type), never
# googletest's dump of its bytes ("168-byte object <B1-17 ...>").
# Usage: check_test_names.sh <test program>
set -eu
list=$(mktemp)
trap 'rm -f "$list"' EXIT
"$1" --gtest_list_tests >"$list"
[ -s "$list" ] || { echo "FAILED: $1 listed no tests"; exit 1; }
if grep -n 'byte object <' "$list" >&2; then
  echo "FAILED: the cases above are listed by their bytes; give their type a PrintTo"
  exit 1
fi
echo "PASSED: $(grep -c '^  ' "$list") tests, each listed by name"
