#!/bin/sh
# build_manpage.sh <scdoc> <gzip> <page> <source directory>
# Makes <page> from <page>.scd, and <page>.gz to install. The page is dated
# by SOURCE_DATE_EPOCH when it is set, else by the source tree's last commit,
# so that two builds of one tree make the same page; outside a git tree,
# scdoc dates it today. <scdoc> is looked for on the PATH now, at build
# time: without it the page is not made, with a warning, and the next build
# makes it once scdoc is there.
set -eu
page=$3
source_dir=$4
if ! scdoc=$(command -v "$1"); then
  echo "warning: $1 not found: manual page $(basename "$page") not made (make deps installs scdoc)" >&2
  exit 0
fi
gzip=$2
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if commit_time=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) && [ -n "$commit_time" ]; then
    SOURCE_DATE_EPOCH=$commit_time
    export SOURCE_DATE_EPOCH
  else
    unset SOURCE_DATE_EPOCH
  fi
fi
"$scdoc" <"$page.scd" >"$page.tmp"
mv "$page.tmp" "$page"
"$gzip" -9nc "$page" >"$page.gz.tmp"
mv "$page.gz.tmp" "$page.gz"
