# Shared by the tests of `make install` and `make deb`: what an installed
# tree must hold, and a whole visit of the demo host run from it the way a
# host game runs the module. Source it after src/testing/tmux_harness.sh
# (with `tmux_target=visit`), with `source_dir` and `build` set.

# The web front's page: our files and the terminal emulator's, with its
# licences.
web_files="index.html wmbls-web.js wmbls-web.css xterm.js xterm.css xterm-LICENSE.txt
  addon-webgl.js addon-webgl-LICENSE.txt"

# The files under the installation prefix, one relative path a line, sorted.
expected_files() {
  {
    printf '%s\n' bin/wmbls bin/wmbls-setup bin/wmbls-monitor \
      share/wmbls/WIMBLEST.ANS share/wmbls/INVENTS.DAT share/wmbls/GLITCH.DAT \
      share/wmbls/wmbls-node.sh share/doc/wmbls/SYSOP.md \
      share/man/man6/wmbls.6.gz share/man/man8/wmbls-setup.8.gz \
      share/man/man8/wmbls-monitor.8.gz
    for file in $web_files; do echo "share/wmbls/web/$file"; done
    # The launcher of telnet and SSH callers, where the tree has one.
    [ -f "$source_dir/tools/wmbls-launch.cc" ] && echo bin/wmbls-launch
    for example in "$source_dir"/sysop/*.service "$source_dir"/sysop/*.socket \
      "$source_dir"/sysop/*inetd* "$source_dir"/sysop/systemd/* "$source_dir"/sysop/inetd/*; do
      [ -f "$example" ] && echo "share/doc/wmbls/examples/$(basename "$example")"
    done
  } | LC_ALL=C sort
}

fail() {
  echo "FAILED: $*"
  exit 1
}
gone() { ! on_screen "$1"; }

# check_tree <prefix directory>: the files, their modes and their contents.
check_tree() {
  tree=$1
  (cd "$tree" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/found"
  expected_files >"$work/expected"
  if ! cmp -s "$work/expected" "$work/found"; then
    echo "FAILED: the installed files differ from the expected ones (- expected, + found):"
    diff -u "$work/expected" "$work/found" | tail -n +3
    exit 1
  fi
  for program in bin/wmbls bin/wmbls-setup bin/wmbls-monitor share/wmbls/wmbls-node.sh; do
    [ -x "$tree/$program" ] || fail "$program is not executable"
  done
  for file in WIMBLEST.ANS INVENTS.DAT GLITCH.DAT wmbls-node.sh; do
    cmp -s "$source_dir/sysop/$file" "$tree/share/wmbls/$file" ||
      fail "share/wmbls/$file is not the one of sysop/"
  done
  for file in $web_files; do
    cmp -s "$build/web/page/$file" "$tree/share/wmbls/web/$file" ||
      fail "share/wmbls/web/$file is not the page's $file of the build"
  done
  cmp -s "$source_dir/docs/SYSOP.md" "$tree/share/doc/wmbls/SYSOP.md" ||
    fail "the sysop's guide is not docs/SYSOP.md"
  [ -f "$build/man/wmbls.6" ] ||
    fail "no manual pages were built: scdoc was missing when $build was configured"
  for page in man6/wmbls.6 man8/wmbls-setup.8; do
    gzip -dc "$tree/share/man/$page.gz" | grep -q '^\.TH ' || fail "$page.gz is no manual page"
  done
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
  [ "$(cat "$demo/module/node1.log" 2>/dev/null)" = " SYSOP: Fossil was not initialized correctly." ] ||
    fail "node 1's log holds \"$(cat "$demo/module/node1.log" 2>/dev/null)\""
  return 0
}
