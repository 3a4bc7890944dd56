# Shared by the tests of `make install` and `make deb`: what an installed
# tree must hold, and a whole visit of the demo host run from it the way a
# host game runs the module. Source it after tests/tmux_harness.sh
# (with `tmux_target=visit`), with `source_dir`, `build` and `version` set.

# The web front's page: our files and the terminal emulator's, with its
# licences.
web_files="index.html pc-colours.js wmbls-web.js wmbls-web.css xterm.js xterm.css xterm-LICENSE.txt
  addon-webgl.js addon-webgl-LICENSE.txt"

# The files under the installation prefix <prefix>, one relative path a
# line, sorted. Under /usr the log rotation is /etc's (outside the prefix),
# under any other prefix in its etc/.
expected_files() {
  {
    [ "$1" = /usr ] || echo etc/logrotate.d/wmbls
    printf '%s\n' bin/wmbls bin/wmbls-setup bin/wmbls-monitor \
      share/wmbls/WIMBLEST.ANS share/wmbls/INVENTS.DAT share/wmbls/GLITCH.DAT \
      share/wmbls/wmbls-node.sh share/wmbls/wmbls-ssh.sh share/doc/wmbls/SYSOP.md \
      share/man/man6/wmbls.6.gz share/man/man8/wmbls-setup.8.gz \
      share/man/man8/wmbls-monitor.8.gz share/man/man8/wmbls-launch.8.gz bin/wmbls-launch \
      share/doc/wmbls/copyright share/doc/wmbls/changelog.Debian.gz \
      lib/sysusers.d/wmbls.conf lib/tmpfiles.d/wmbls.conf share/wmbls/web-nginx.conf
    for file in $web_files; do echo "share/wmbls/web/$file"; done
    for unit in "$source_dir"/sysop/*.service "$source_dir"/sysop/*.socket; do
      [ -f "$unit" ] && echo "lib/systemd/system/$(basename "$unit")"
    done
    for example in "$source_dir"/sysop/*inetd* "$source_dir"/sysop/systemd/* "$source_dir"/sysop/inetd/*; do
      [ -f "$example" ] && echo "share/doc/wmbls/examples/$(basename "$example")"
    done
    (cd "$source_dir/sysop" && find fail2ban -type f) | sed 's|^|share/doc/wmbls/examples/|'
  } | LC_ALL=C sort
}

fail() {
  echo "FAILED: $*"
  exit 1
}
gone() { ! on_screen "$1"; }

# deps_first <make target> <its last step>: on a fresh machine the target
# first installs what the build needs (scdoc for the manual pages).
deps_first() {
  make -n -C "$source_dir" "$1" BUILD="$build" | grep -n . >"$work/plan"
  deps_line=$(grep -m 1 'install-deps\.sh' "$work/plan" | cut -d: -f1)
  last_line=$(grep -m 1 -F "$2" "$work/plan" | cut -d: -f1)
  [ -n "$deps_line" ] && [ -n "$last_line" ] && [ "$deps_line" -lt "$last_line" ] ||
    fail "make $1 does not install what the build needs before \"$2\": $(cat "$work/plan")"
}

# check_tree <prefix directory> <prefix>: the files, their modes and their
# contents, of the tree installed under <prefix> and found in the directory.
check_tree() {
  tree=$1
  prefix=$2
  (cd "$tree" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/found"
  expected_files "$prefix" >"$work/expected"
  if ! cmp -s "$work/expected" "$work/found"; then
    echo "FAILED: the installed files differ from the expected ones (- expected, + found):"
    diff -u "$work/expected" "$work/found" | tail -n +3
    exit 1
  fi
  for program in bin/wmbls bin/wmbls-setup bin/wmbls-monitor bin/wmbls-launch \
    share/wmbls/wmbls-node.sh share/wmbls/wmbls-ssh.sh share/doc/wmbls/examples/wmbls-telnet-inetd.sh; do
    [ -x "$tree/$program" ] || fail "$program is not executable"
  done
  for file in WIMBLEST.ANS INVENTS.DAT GLITCH.DAT wmbls-node.sh wmbls-ssh.sh; do
    cmp -s "$source_dir/sysop/$file" "$tree/share/wmbls/$file" ||
      fail "share/wmbls/$file is not the one of sysop/"
  done
  for file in $web_files; do
    cmp -s "$build/web/page/$file" "$tree/share/wmbls/web/$file" ||
      fail "share/wmbls/web/$file is not the page's $file of the build"
  done
  cmp -s "$source_dir/docs/SYSOP.md" "$tree/share/doc/wmbls/SYSOP.md" ||
    fail "the sysop's guide is not docs/SYSOP.md"
  cmp -s "$source_dir/sysop/wmbls.sysusers" "$tree/lib/sysusers.d/wmbls.conf" ||
    fail "lib/sysusers.d/wmbls.conf is not sysop/wmbls.sysusers"
  cmp -s "$source_dir/sysop/wmbls.tmpfiles" "$tree/lib/tmpfiles.d/wmbls.conf" ||
    fail "lib/tmpfiles.d/wmbls.conf is not sysop/wmbls.tmpfiles"
  logrotate_file="$tree/etc/logrotate.d/wmbls"
  [ "$prefix" != /usr ] || logrotate_file="$tree/../etc/logrotate.d/wmbls"
  cmp -s "$source_dir/sysop/wmbls.logrotate" "$logrotate_file" ||
    fail "$logrotate_file is not sysop/wmbls.logrotate"
  # The units name the programs and documents of this tree's prefix.
  for unit in "$source_dir"/sysop/*.service "$source_dir"/sysop/*.socket; do
    [ -f "$unit" ] || continue
    sed -e "s|/usr/bin/|$prefix/bin/|g" -e "s|/usr/share/|$prefix/share/|g" "$unit" |
      cmp -s - "$tree/lib/systemd/system/$(basename "$unit")" ||
      fail "lib/systemd/system/$(basename "$unit") does not name the programs under $prefix"
  done
  grep -q "^ExecStart=$prefix/bin/wmbls-launch " "$tree/lib/systemd/system/wmbls-telnet@.service" ||
    fail "wmbls-telnet@.service does not start $prefix/bin/wmbls-launch"
  # nginx serves the page of this tree.
  sed -e "s|/usr/share/|$prefix/share/|g" "$source_dir/sysop/wmbls-web-nginx.conf" |
    cmp -s - "$tree/share/wmbls/web-nginx.conf" ||
    fail "share/wmbls/web-nginx.conf does not name the page under $prefix"
  check_copyright "$tree/share/doc/wmbls/copyright"
  # The changelog's latest entry is this version's first package.
  gzip -dc "$tree/share/doc/wmbls/changelog.Debian.gz" | head -n 1 |
    grep -qxF "wmbls ($version-1) unstable; urgency=medium" ||
    fail "the changelog starts with \"$(gzip -dc "$tree/share/doc/wmbls/changelog.Debian.gz" | head -n 1)\", not version $version-1"
  [ -f "$build/man/wmbls.6" ] ||
    fail "no manual pages were built: scdoc was missing when $build was built"
  for page in man6/wmbls.6 man8/wmbls-setup.8 man8/wmbls-monitor.8 man8/wmbls-launch.8; do
    gzip -dc "$tree/share/man/$page.gz" | grep -q '^\.TH ' || fail "$page.gz is no manual page"
  done
}

# check_documented_paths <prefix directory>: every path under /usr (or
# /usr/local) that the manual pages, the README and docs/SYSOP.md name is in
# the tree installed there, read with that prefix: a file as a file, a
# directory (written with its "/" or a directory in the tree) as a
# directory. The system's own programs (/usr/sbin) are not ours to check.
check_documented_paths() {
  tree=$1
  cat "$source_dir"/docs/man/*.scd "$source_dir/docs/SYSOP.md" "$source_dir/README.md" |
    grep -oE '/usr(/local)?/[A-Za-z0-9_.@/-]*' | sed -e 's|^/usr/local/|/usr/|' -e 's|[.]$||' -e 's|_*$||' |
    grep -v -e '^/usr/sbin/' -e '^/usr/local$' | LC_ALL=C sort -u >"$work/documented"
  [ "$(wc -l <"$work/documented")" -gt 20 ] || fail "the docs name few paths: $(cat "$work/documented")"
  while read -r path; do
    found="$tree/${path#/usr/}"
    case $path in
      */) [ -d "$found" ] || fail "the docs name the directory $path, which is not installed" ;;
      *) [ -f "$found" ] || [ -d "$found" ] || fail "the docs name $path, which is not installed" ;;
    esac
  done <"$work/documented"
}

# check_copyright <file>: the machine-readable copyright file, holding the
# licence of LICENSE word for word.
check_copyright() {
  head -n 1 "$1" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$1 is not in the copyright format"
  grep -qx 'Copyright: 2026 The Wimblestall of Glimmerfold developers' "$1" ||
    fail "$1 names no copyright holder"
  grep -qx 'License: Expat' "$1" || fail "$1 names no licence"
  # The licence paragraph, its lines unindented and " ." back to empty.
  sed -n '/^License: Expat$/,$p' "$1" | tail -n +2 | sed -e 's/^ //' -e 's/^\.$//' >"$work/licence"
  sed -n '/^Permission/,$p' "$source_dir/LICENSE" | cmp -s - "$work/licence" ||
    fail "the licence in $1 is not that of LICENSE"
}

# visit_from <prefix directory>: a demo host whose module directory holds
# the installed sysop's files and start script, added to the host's IGM.DAT
# by the installed wmbls-setup; then the command line of that entry, run
# in the host directory for node 0, is a whole local visit on an 80x25
# terminal: the title, the shop, the counter, and out again.
visit_from() {
  tree=$1
  demo="$work/demo"
  "$build/make_demo_host" "$demo" "$source_dir" >/dev/null
  for file in WIMBLEST.ANS INVENTS.DAT GLITCH.DAT; do
    cp "$tree/share/wmbls/$file" "$demo/module/$file"
  done
  cp "$tree/share/wmbls/wmbls-node.sh" "$demo/module/WMBLS.EXE"
  # 25 minutes, written without the blanks the module writes around numbers.
  printf '25\r\n0\r\n' >"$demo/host/TimeLeft.0"

  # Directories without their trailing "/", as a sysop may type them.
  (cd "$demo/host" && "$tree/bin/wmbls-setup" install "$demo/host" "$demo/module") \
    >"$work/setup.out" 2>"$work/setup.err" || fail "wmbls-setup install: $(cat "$work/setup.err")"
  [ ! -s "$work/setup.err" ] || fail "wmbls-setup install complained: $(cat "$work/setup.err")"
  entry=$(tail -n 1 "$demo/host/IGM.DAT" | tr -d '\r')
  [ "$entry" = "$demo/module/WMBLS.EXE N* #$demo/module/" ] ||
    fail "the entry in IGM.DAT is \"$entry\""
  grep -q 'is now open for business\.' "$demo/data/TODAY.NWS" || fail "no news of the opening"

  # The host game puts the node number in place of the "*".
  program=${entry%% *}
  module_tail=${entry#* N\* }
  tmux_ new-session -d -s visit -x 80 -y 25 -c "$demo/host" \
    "PATH='$tree/bin':\$PATH '$program' N0 '$module_tail'; echo \"[exit \$?]\"; sleep 60"
  wait_for "PresS AnY KeY To ContinuE"
  screen | sed -n 25p | grep -qF "Tessa Tumble" || fail "no status line with the caller"
  keys x
  wait_for "Your Command? [SE*]:"
  keys e
  wait_for "Location: By the Sales Counter"
  wait_for "[BELTGR]:"
  keys r
  wait_until "R at the counter did not lead back outside" gone "By the Sales Counter"
  wait_for "[SE*]:"
  keys '*'
  wait_for "[exit 0]"

  minutes=$(tr -d '\r' <"$demo/host/TimeLeft.0" | sed -n '1s/^ \(2[45]\) $/\1/p')
  seconds=$(tr -d '\r' <"$demo/host/TimeLeft.0" | sed -n '2s/^ \([0-9][0-9]*\) $/\1/p')
  [ -n "$minutes" ] && [ -n "$seconds" ] && [ "$(wc -l <"$demo/host/TimeLeft.0")" = 2 ] ||
    fail "the time left was not written back: $(od -c "$demo/host/TimeLeft.0")"
  [ "$(dd if="$demo/data/PLAYERS.DAT" bs=1 skip=48 count=1 2>/dev/null)" = " " ] ||
    fail "the caller is still marked as inside the module"
  ls "$demo/module" | grep -q '\.log$' && fail "a node log was written on a terminal"

  # Without a terminal, the start script keeps the module's reports in the
  # node's log: here node 1, whose line cannot be opened.
  (cd "$demo/host" && PATH="$tree/bin:$PATH" WMBLS_COM1="$work/no-such-line" \
    "$program" N1 "$module_tail") \
    </dev/null >"$work/node.out" 2>"$work/node.err" || fail "node 1 ended with $?"
  [ ! -s "$work/node.out" ] && [ ! -s "$work/node.err" ] ||
    fail "node 1 wrote outside its log: $(cat "$work/node.out" "$work/node.err")"
  expected_log=$(printf ' SYSOP: Fossil was not initialized correctly.\ncannot open %s: No such file or directory' \
    "$work/no-such-line")
  [ "$(cat "$demo/module/node1.log" 2>/dev/null)" = "$expected_log" ] ||
    fail "node 1's log holds \"$(cat "$demo/module/node1.log" 2>/dev/null)\""
  return 0
}
