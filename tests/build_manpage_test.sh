#!/bin/sh
# The manual pages' dates: SOURCE_DATE_EPOCH's when set, else the source
# tree's last commit's, else today's; two builds of one tree make the same
# page and the same gzipped bytes.
# Usage: build_manpage_test.sh <scdoc>
set -eu

scdoc=$1
script=$(cd "$(dirname "$0")/../cmake" && pwd)/build_manpage.sh
for tool in git gzip "$scdoc"; do
  if ! command -v $tool >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}
# page_date <page>: the date scdoc put in the page's title line.
page_date() { sed -n 's/^\.TH "[^"]*" "[^"]*" "\([^"]*\)".*/\1/p' "$1"; }

printf 'sample(1)\n\n# NAME\n\nsample - a page to date\n' >"$work/sample.1.scd"
mkdir "$work/tree" "$work/plain"
git -C "$work/tree" init -q
GIT_AUTHOR_DATE="2001-02-03T12:00:00Z" GIT_COMMITTER_DATE="2001-02-03T12:00:00Z" \
  git -C "$work/tree" -c user.name=t -c user.email=t@t commit -q --allow-empty -m first

build() { # build <source directory> [SOURCE_DATE_EPOCH]
  if [ $# -eq 2 ]; then
    SOURCE_DATE_EPOCH=$2 sh "$script" "$scdoc" gzip "$work/sample.1" "$1"
  else
    (unset SOURCE_DATE_EPOCH; sh "$script" "$scdoc" gzip "$work/sample.1" "$1")
  fi
  gzip -dc "$work/sample.1.gz" | cmp -s - "$work/sample.1" || fail "the .gz is not the page"
}

build "$work/tree" 86400
[ "$(page_date "$work/sample.1")" = 1970-01-02 ] ||
  fail "with SOURCE_DATE_EPOCH=86400 the page is dated $(page_date "$work/sample.1")"

build "$work/tree"
[ "$(page_date "$work/sample.1")" = 2001-02-03 ] ||
  fail "in a tree last committed on 2001-02-03 the page is dated $(page_date "$work/sample.1")"
cp "$work/sample.1.gz" "$work/first.gz"
sleep 1
build "$work/tree"
cmp -s "$work/first.gz" "$work/sample.1.gz" || fail "two builds of one tree made different bytes"

# Without scdoc no page is made, the build goes on, and a warning says why.
rm -f "$work/sample.1" "$work/sample.1.gz"
sh "$script" "$work/no-scdoc-here" gzip "$work/sample.1" "$work/tree" 2>"$work/warning" ||
  fail "a missing scdoc failed the build"
[ ! -e "$work/sample.1" ] && [ ! -e "$work/sample.1.gz" ] || fail "a page was made without scdoc"
grep -q "not found: manual page sample.1 not made" "$work/warning" ||
  fail "no warning without scdoc: $(cat "$work/warning")"

build "$work/plain"
# scdoc's day may be the local one or UTC's.
case "$(page_date "$work/sample.1")" in
  "$(date +%F)" | "$(date -u +%F)") ;;
  *) false ;;
esac ||
  fail "outside a git tree the page is dated $(page_date "$work/sample.1"), not today"
echo "PASSED: manual pages dated by SOURCE_DATE_EPOCH, the last commit, or today"
