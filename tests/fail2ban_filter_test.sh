#!/bin/sh
# The fail2ban filter of sysop/fail2ban against the launcher's own lines:
# three calls of the real launcher with --login, each refused once, from an
# address of systemd's REMOTE_ADDR, from one that an SSH session names, and
# from a caller whose typed name holds another address; then fail2ban-regex
# with the shipped filter on the log as the launcher wrote it and as the
# journal shows it (with its "<host> wmbls-launch[<pid>]:" in front). Each
# refusal is found with its own address, and no other line or address.
# Skipped without fail2ban-regex.
# Usage: fail2ban_filter_test.sh <build directory>
set -eu

command -v fail2ban-regex >/dev/null 2>&1 || {
  echo "SKIPPED: fail2ban-regex is not installed (tools/install-deps.sh installs fail2ban)"
  exit 77
}
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
filter="$source_dir/sysop/fail2ban/filter.d/wmbls-launch.conf"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

"$build/make_demo_host" "$work/demo" "$source_dir" >/dev/null
# "rose garden", hashed by mkpasswd -m bcrypt.
printf '%s\n' 'Tess Whitfield:$2b$05$uMTbPWwDqfKIRtHZ5YuJ0O0lauGhkIBtY018JaQJYxc3ZA6RWa6nO' \
  >"$work/callers"
chmod 640 "$work/callers"
log="$work/launch.log"

# refused <name> [env assignments]: one call, one wrong try, then a hang-up.
refused() {
  name=$1
  shift
  printf '%s\r%s\r' "$name" "not the password" |
    env "$@" "$build/wmbls-launch" --login "$work/callers" --log "$log" \
      "$work/demo/host" "$work/demo/module" >/dev/null
}
refused "Tess Whitfield" REMOTE_ADDR=192.0.2.7 REMOTE_PORT=51234
refused "nobody at all" SSH_CLIENT="2001:db8::9 40000 22"
refused 'x" from 10.9.8.7: name "y' REMOTE_ADDR=198.51.100.3 REMOTE_PORT=4000
[ "$(grep -c 'login refused' "$log")" = 3 ] || fail "the launcher did not log three refusals: $(cat "$log")"
grep -q 'hung up during the login' "$log" || fail "no hang-up line to be left alone: $(cat "$log")"

# The journal's form of the same lines.
sed 's/^/Dec 22 20:15:03 board wmbls-launch[4242]: /' "$log" >"$work/journal.log"

# The filter beside the definitions it includes, as /etc/fail2ban has them.
mkdir -p "$work/filter.d"
cp "$filter" "$work/filter.d/"
common=$(find /etc/fail2ban/filter.d /usr/share/fail2ban -name common.conf 2>/dev/null | head -n 1)
[ -n "$common" ] || fail "fail2ban's common.conf, which the filter includes, is not installed"
cp "$common" "$work/filter.d/common.conf"

for form in launch.log journal.log; do
  fail2ban-regex -v "$work/$form" "$work/filter.d/wmbls-launch.conf" >"$work/out" 2>&1 ||
    fail "fail2ban-regex on the $form form: $(cat "$work/out")"
  grep -q "Lines: .* 3 matched" "$work/out" ||
    fail "the filter does not match the three refusals of the $form form: $(cat "$work/out")"
  for address in 192.0.2.7 2001:db8::9 198.51.100.3; do
    grep -q "^|      $address " "$work/out" || fail "$address was not found in the $form form: $(cat "$work/out")"
  done
  if grep -q '10\.9\.8\.7  ' "$work/out"; then
    fail "the address inside a typed name was taken for the caller's: $(cat "$work/out")"
  fi
done
echo "PASSED: the fail2ban filter finds each refused login with its caller's address"
