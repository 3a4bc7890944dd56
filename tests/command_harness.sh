# Shared by the tests that run programs from a script, with no terminal.
# Source it with $work set to the test's own directory.

fail() {
  echo "FAILED: $*"
  exit 1
}
# run_command <expected status> <command...>: the command in $work with no
# terminal, its output in $work/out and $work/err; fails on another status.
run_command() {
  want=$1
  shift
  status=0
  (cd "$work" && "$@" </dev/null >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = "$want" ] || fail "$* ended with $status, not $want; stderr: $(cat "$work/err")"
}
