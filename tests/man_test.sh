#!/bin/sh
# Each manual page renders at 80 columns without a warning from man and
# groff, and shows the project's version.
# Usage: man_test.sh <version> <page>...
set -eu

version=$1
shift
if ! command -v man >/dev/null 2>&1; then
  echo "SKIPPED: man is not installed"
  exit 77
fi
for page in "$@"; do
  if [ ! -f "$page" ]; then
    echo "SKIPPED: $(basename "$page") was not built (scdoc was missing at build time)"
    exit 77
  fi
done
if [ $# -eq 0 ]; then
  echo "SKIPPED: no manual pages"
  exit 77
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for page in "$@"; do
  echo "$page"
done >"$work/pages"
while read -r page; do
  name=$(basename "$page")
  MANWIDTH=80 MAN_KEEP_FORMATTING=1 man --warnings -l "$page" >"$work/out" 2>"$work/err" || {
    echo "FAILED: man could not render $name"
    cat "$work/err"
    exit 1
  }
  if [ -s "$work/err" ]; then
    echo "FAILED: warnings while rendering $name:"
    cat "$work/err"
    exit 1
  fi
  # Plain text from here on: no overstriking for bold and underlining.
  sed 's/.\x08//g' "$work/out" >"$work/text"
  title=${name%.*}
  section=${name##*.}
  head -n 1 "$work/text" | grep -q "^$title($section) " || {
    echo "FAILED: $name starts with \"$(head -n 1 "$work/text")\""
    exit 1
  }
  tail -n 1 "$work/text" | grep -qF "wmbls $version" || {
    echo "FAILED: $name does not show version $version at its foot"
    exit 1
  }
  case $name in
    wmbls.6) own="COMMAND TAIL|ENVIRONMENT|SIGNALS" ;;
    wmbls-setup.8) own="COMMANDS|EXAMPLES" ;;
    wmbls-monitor.8) own="ENVIRONMENT|SECURITY|EXAMPLES" ;;
    wmbls-launch.8) own="OPTIONS|SECURITY|EXAMPLES" ;;
    *) own="" ;;
  esac
  old_ifs=$IFS
  IFS='|'
  # shellcheck disable=SC2086
  set -- NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES "SEE ALSO" $own
  IFS=$old_ifs
  for heading in "$@"; do
    grep -qx "$heading" "$work/text" || {
      echo "FAILED: $name has no $heading section"
      exit 1
    }
  done
  awk -v name="$name" 'length($0) > 80 { print "FAILED: " name " has a line of " length($0) " columns"; bad = 1 }
       END { exit bad }' "$work/text"
  # Every environment variable the module's code names is described (the
  # tests' support in src/testing/ is not the module's).
  if [ "$name" = wmbls.6 ]; then
    for variable in $(grep -rhoE '"WMBLS_[A-Z_]+' "$source_dir/src" --include='*.cc' \
      --exclude='*_test.cc' --exclude-dir=testing | tr -d '"' | sort -u); do
      grep -q "$variable" "$work/text" || {
        echo "FAILED: $name does not describe $variable"
        exit 1
      }
    done
  fi
done <"$work/pages"
echo "PASSED: $(wc -l <"$work/pages") manual pages render without warnings"
