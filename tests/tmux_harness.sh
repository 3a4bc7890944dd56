# Shared by the tests that run a program on an 80x25 terminal through tmux.
# Source it after setting `tmux_target` (the name tmux knows the terminal
# by) and `needs` (what the terminal is for, for the message when the test
# is skipped). Without tmux it skips the test (exit 77). It makes $work,
# with the tmux socket in it, and at exit stops tmux, runs `cleanup_more`
# when the test defines one, and removes $work. tmux runs without any
# configuration of the user's.

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: tmux is not installed, so $needs"
  exit 77
fi

work=$(mktemp -d)
socket="$work/tmux.sock"
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  if command -v cleanup_more >/dev/null 2>&1; then cleanup_more; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The visits' monitor sockets in a directory of the test's own, so that
# tests running at the same time on the same node do not meet.
export WMBLS_RUNTIME_DIR="$work/monitor"

# need_tools WHY TOOL...: skips the test (exit 77) when a tool is missing.
need_tools() {
  why=$1
  shift
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is not installed, so $why"
      exit 77
    fi
  done
}

tmux_() { tmux -u -f /dev/null -S "$socket" "$@"; }
screen() { tmux_ capture-pane -p -t "$tmux_target"; }
keys() { tmux_ send-keys -t "$tmux_target" "$@"; }
on_screen() { screen | grep -qF -- "$1"; }
# Runs a check every tenth of a second until it holds; fails after ten
# seconds, showing the screen.
wait_until() {
  what=$1
  shift
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    if [ "$tries" -ge 100 ]; then
      echo "FAILED: $what; the screen:"
      screen
      exit 1
    fi
    sleep 0.1
  done
}
wait_for() { wait_until "no \"$1\" on the screen" on_screen "$1"; }
