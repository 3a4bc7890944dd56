# Shared by the tmux tests that drive several terminals at once (make play
# and its kin). Source it after tmux_harness.sh; it only defines functions:
#
#   need_utf8_locale         skips it without a C.UTF-8 locale, else uses it
#                            (call both before the first terminal starts)
#
# (need_tools, of the harness, skips it when a tool is missing) and, in
# place of the harness's, helpers that name the terminal first:
# screen T, row T N, keys T KEYS..., on_screen T TEXT, gone T TEXT,
# wait_for T TEXT, wait_until WHAT T CHECK..., fail WHAT [T...] (shows the
# screens and runs `fail_more` when the test defines one), and
# wait_for_visits_to_end (for cleanup_more: visits that lost their callers
# save before their demo host may go); free_port (from free_port.sh: a
# port nobody listens on), start T COMMAND... (a
# terminal T of 80x25 in $source_dir running COMMAND, kept open two minutes
# after it ends) and front_on_free_ports T START (a front started again
# on new ports when another program took one of its ports meanwhile).

need_utf8_locale() {
  if ! locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; then
    echo "SKIPPED: no C.UTF-8 locale for the terminals"
    exit 77
  fi
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
  # A make of its own, as typed in a shell, not a part of an outer make.
  unset MAKEFLAGS MFLAGS MAKELEVEL
}

wait_for_visits_to_end() {
  tries=0
  while pgrep -f "$work/" >/dev/null 2>&1 && [ "$tries" -lt 50 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
}

. "$source_dir/tests/free_port.sh"

start() {
  name=$1
  shift
  tmux_ new-session -d -s "$name" -x 80 -y 25 -c "$source_dir" "$*; echo \"[exit \$?]\"; sleep 120"
}

screen() { tmux_ capture-pane -p -t "$1"; }
row() { screen "$1" | sed -n "$2p"; }
keys() {
  target=$1
  shift
  tmux_ send-keys -t "$target" "$@"
}
on_screen() { screen "$1" | grep -qF -- "$2"; }
gone() { ! on_screen "$1" "$2"; }
fail() {
  echo "FAILED: $1"
  shift
  for target in "$@"; do
    echo "--- the screen of $target:"
    screen "$target"
  done
  if command -v fail_more >/dev/null 2>&1; then fail_more; fi
  exit 1
}
# Runs a check every tenth of a second until it holds; fails after 20
# seconds, showing the screen of the terminal named.
wait_until() {
  what=$1
  target=$2
  shift 2
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || fail "$what" "$target"
    sleep 0.1
  done
}
wait_for() { wait_until "no \"$2\" on the screen of $1" "$1" on_screen "$1" "$2"; }

# front_on_free_ports T START: START, a function of the test's, takes the
# front's ports with free_port, sets `ready` to what terminal T shows once
# the front listens, and starts T. A front that ends first because one of
# its ports was taken between free_port and its start (by a test of
# another tree running at the same time) is started again on new ports,
# four times at most; any other end fails the test.
front_on_free_ports() {
  front_terminal=$1
  front_tries=0
  while :; do
    "$2"
    wait_until "no \"$ready\" on the screen of $front_terminal" "$front_terminal" \
      eval 'on_screen "$front_terminal" "$ready" || on_screen "$front_terminal" "[exit "'
    on_screen "$front_terminal" "$ready" && return 0
    if [ "$front_tries" -lt 4 ] && tmux_ capture-pane -p -J -t "$front_terminal" |
      grep -qE 'is in use on this machine|Address already in use'; then
      front_tries=$((front_tries + 1))
      echo "note: a port of $front_terminal was taken meanwhile; started again on new ports"
      tmux_ kill-session -t "$front_terminal"
      continue
    fi
    fail "the front of $front_terminal ended" "$front_terminal"
  done
}
