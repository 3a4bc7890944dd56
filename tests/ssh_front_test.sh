#!/bin/sh
# The SSH front sysop/wmbls-ssh.sh maps the session's login to a BBS user
# from the sysop's callers file and becomes the launcher beside it with
# --caller set. Here the launcher is a stand-in that writes down its
# arguments, in a tree laid out as the package installs it. Lines that
# would match the login as a pattern, a prefix or a regular expression do
# not; a name holding shell syntax reaches the launcher as it is and runs
# nothing; a login without a line is turned away. As root, also as the
# user nobody: their own line, and a callers file they could write.
# Usage: ssh_front_test.sh
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/usr/bin" "$work/usr/share/wmbls" "$work/record"
chmod 777 "$work/record"
cp "$source_dir/sysop/wmbls-ssh.sh" "$work/usr/share/wmbls/"
cat >"$work/usr/bin/wmbls-launch" <<'STANDIN'
#!/bin/sh
for argument in "$@"; do printf '[%s]\n' "$argument"; done >"$(dirname "$0")/../../record/launched"
STANDIN
chmod 755 "$work/usr/bin/wmbls-launch"
front="$work/usr/share/wmbls/wmbls-ssh.sh"
callers="$work/callers"

fail() {
  echo "FAILED: $*"
  exit 1
}
# run <expected status> <as: a user, or - for this one> <args...>, from a
# directory of its own, with the command an SSH client might ask for.
run() {
  want=$1
  as=$2
  shift 2
  rm -f "$work/record/launched"
  mkdir -p "$work/cwd"
  chmod 777 "$work/cwd"
  status=0
  if [ "$as" = - ]; then
    (cd "$work/cwd" && SSH_ORIGINAL_COMMAND='touch ordered' "$front" "$@") \
      </dev/null >"$work/out" 2>"$work/err" || status=$?
  else
    (cd "$work/cwd" && SSH_ORIGINAL_COMMAND='touch ordered' \
      setpriv --reuid="$as" --regid="$(id -g "$as")" --clear-groups "$front" "$@") \
      </dev/null >"$work/out" 2>"$work/err" || status=$?
  fi
  [ "$status" = "$want" ] || fail "the front ended with $status, not $want; stderr: $(cat "$work/err")"
  [ -z "$(ls -A "$work/cwd")" ] || fail "something ran: $(ls -A "$work/cwd")"
}
launched_with() {
  printf '[%s]\n' "$@" >"$work/want"
  cmp -s "$work/want" "$work/record/launched" 2>/dev/null || {
    echo "FAILED: the launcher's arguments differ (- expected, + found):"
    diff -u "$work/want" "$work/record/launched" | tail -n +3
    exit 1
  }
}
turned_away() {
  [ ! -e "$work/record/launched" ] || fail "the launcher ran with: $(cat "$work/record/launched")"
  printf '\r\nThe game cannot be started just now.\r\n' >"$work/told"
  cmp -s "$work/told" "$work/out" || fail "the caller was told \"$(cat "$work/out")\""
  [ "$(cat "$work/err")" = "wmbls-ssh: $1" ] || fail "the report is \"$(cat "$work/err")\", not \"wmbls-ssh: $1\""
}

me=$(id -un)
odd='Odd $(touch pwned) `touch pwned`; * "x" \n'
# shellcheck disable=SC2016
{
  echo "# sysop's comment: $me:Commented Out"
  echo
  echo "$(printf '%s' "$me" | cut -c1)*:Wrong Pattern"
  echo "$(printf '%s' "$me" | cut -c1).$(printf '%s' "$me" | cut -c3-):Wrong Expression"
  echo "x$me:Wrong Prefix"
  echo "${me}x:Wrong Suffix"
  echo "no colon $me"
  printf '%s:%s\r\n' "$me" "$odd"
  echo "$me:Second Line"
  echo "nobody:Velma Ortiz"
} >"$callers"
chmod 644 "$callers"

run 0 - "$callers" --charset utf-8 --nodes 1-8 /srv/quorvex '/srv/quorvex/wm bls'
launched_with --caller "$odd" --charset utf-8 --nodes 1-8 /srv/quorvex '/srv/quorvex/wm bls'
[ ! -s "$work/err" ] || fail "the front complained: $(cat "$work/err")"

grep -v "^$me:" "$callers" >"$work/others"
run 1 - "$work/others" /srv/quorvex /srv/quorvex/wmbls
turned_away "$work/others gives no BBS user for the login $me"
printf '%s:\n' "$me" >"$work/empty"
run 1 - "$work/empty" /srv/quorvex /srv/quorvex/wmbls
turned_away "$work/empty gives an empty BBS user for the login $me"
run 1 - "$work/no-such-file" /srv/quorvex /srv/quorvex/wmbls
turned_away "cannot read $work/no-such-file"

if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
  run 0 nobody "$callers" --nodes 1-8 /srv/quorvex /srv/quorvex/wmbls
  launched_with --caller "Velma Ortiz" --nodes 1-8 /srv/quorvex /srv/quorvex/wmbls
  chmod 666 "$callers"
  run 1 nobody "$callers" /srv/quorvex /srv/quorvex/wmbls
  turned_away "$callers may be written by nobody: only the sysop may write it"
  echo "PASSED: the SSH front gives each login its own BBS user, as this user and as nobody"
else
  echo "PASSED: the SSH front gives the login its own BBS user (as nobody not tried: that needs root and setpriv)"
fi
