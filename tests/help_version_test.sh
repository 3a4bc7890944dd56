#!/bin/sh
# --help and --version of the four programs, from a script with no
# terminal: usage on standard output and the version of the build, both
# with status 0 and nothing on standard error; a wrong option on standard
# error with status 2. The module takes the two only as its whole tail:
# any other tail is the host game's, and behaves as it always did.
# Usage: help_version_test.sh <build directory> <version>
set -eu

build=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A visit's monitor socket in a directory of the test's own.
export WMBLS_RUNTIME_DIR="$work/monitor"

. "$(dirname "$0")/command_harness.sh"

# program in the build tree, and the name it is installed and known by.
for pair in wmbls:wmbls setup:wmbls-setup wmbls-monitor:wmbls-monitor wmbls-launch:wmbls-launch; do
  program="$build/${pair%%:*}"
  name=${pair#*:}
  run_command 0 "$program" --version
  [ "$(cat "$work/out")" = "$name $version" ] ||
    fail "$name --version says \"$(cat "$work/out")\", not \"$name $version\""
  [ ! -s "$work/err" ] || fail "$name --version wrote to standard error: $(cat "$work/err")"

  run_command 0 "$program" --help
  head -n 1 "$work/out" | grep -q "^usage: $name " || fail "$name --help begins \"$(head -n 1 "$work/out")\""
  grep -qF -- "$name --help | --version" "$work/out" || fail "$name --help does not name --help and --version"
  [ ! -s "$work/err" ] || fail "$name --help wrote to standard error: $(cat "$work/err")"
done

# The monitor tells where it looks for the visits, and how to point it
# elsewhere.
run_command 0 "$build/wmbls-monitor" --help
grep -qF 'WMBLS_RUNTIME_DIR' "$work/out" || fail "wmbls-monitor --help does not name WMBLS_RUNTIME_DIR"

# A wrong option: the reason and the usage on standard error, status 2.
for pair in setup:wmbls-setup wmbls-monitor:wmbls-monitor wmbls-launch:wmbls-launch; do
  program="$build/${pair%%:*}"
  name=${pair#*:}
  run_command 2 "$program" --no-such-option
  grep -q "^usage: $name " "$work/err" || fail "$name --no-such-option shows no usage: $(cat "$work/err")"
  grep -q "^usage:" "$work/out" && fail "$name --no-such-option wrote its usage on standard output"
done

# The module: tails a host game passes behave as before. Without an "N"
# the node message (on standard error without a screen); with an "N" but
# no "#" it ends at once, writing nothing. "-h", and --help or --version
# with more after them, are such tails (read in capitals: "--VERSION"
# holds an "N").
node_message="Note: You must now pass a node number to Quorvex, in the"
for case in "-h|$node_message" "--help me|$node_message" "--help --version|" "--version 2|" "N1|"; do
  tail=${case%%|*}
  expected=${case#*|}
  # shellcheck disable=SC2086
  run_command 0 "$build/wmbls" $tail
  [ "$(head -n 1 "$work/err")" = "$expected" ] ||
    fail "wmbls $tail wrote \"$(head -n 1 "$work/err")\" on standard error, not \"$expected\""
  [ ! -s "$work/out" ] || fail "wmbls $tail wrote on standard output: $(cat "$work/out")"
done
echo "PASSED: --help and --version of wmbls, wmbls-setup, wmbls-monitor and wmbls-launch"
