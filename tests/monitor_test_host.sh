# Shared by the monitor's tmux tests: the tmux harness on terminals that
# speak UTF-8, a demo host whose nodes 1 to 4 each have a caller, visits
# with the caller on the standard input and output of a tmux terminal (as
# BBS software runs the module), monitors on terminals of their own. Source
# it with $build and $source_dir set.

tmux_target=caller1
needs="the monitor cannot be tried on terminals here"
. "$source_dir/tests/tmux_harness.sh"
. "$source_dir/tests/tmux_terminals.sh"
need_utf8_locale

world="$work/world"
rt="$work/run"
"$build/make_demo_host" "$world" "$source_dir" >/dev/null

# node_files <node> <BBS user name>: the node's modem, configuration and
# time-left files, the caller on COM1 with 30 minutes.
node_files() {
  host="$world/host"
  { printf '%s\r\n' "$2"; sed 1d "$host/MODEM.1"; } >"$host/MODEM.$1.new"
  mv "$host/MODEM.$1.new" "$host/MODEM.$1"
  [ "$1" = 1 ] || cp "$host/QUORVEX.1" "$host/QUORVEX.$1"
  printf ' 30 \r\n 0 \r\n' >"$host/TimeLeft.$1"
}

# start_visit <node> [<terminal>]: the visit on terminal caller<node> (or
# <terminal>), on the board of $world; what it sends is kept in
# $work/<terminal>.bytes, its reports in $work/visit<node>.err (or
# $work/<terminal>.err).
start_visit() {
  visit_terminal=${2:-caller$1}
  visit_errors="$work/visit$1.err"
  [ -z "${2:-}" ] || visit_errors="$work/$2.err"
  tmux_ new-session -d -s "$visit_terminal" -x 80 -y 25 -c "$world/host" \
    "WMBLS_RUNTIME_DIR='$rt' WMBLS_COM1=stdio '$build/wmbls' N$1 '#$world/module/' 2>'$visit_errors'; echo \"[visit exit \$?]\"; sleep 120"
  tmux_ pipe-pane -t "$visit_terminal" -o "cat >>'$work/$visit_terminal.bytes'"
}

# start_monitor <terminal> <argument>...: wmbls-monitor on a terminal.
start_monitor() {
  name=$1
  shift
  tmux_ new-session -d -s "$name" -x 80 -y 25 \
    "WMBLS_RUNTIME_DIR='$rt' '$build/wmbls-monitor' $*; echo \"[monitor exit \$?]\"; sleep 120"
}

who() { WMBLS_RUNTIME_DIR="$rt" "$build/wmbls-monitor"; }
# socket_path <node>: the socket a visit on the node offers (on any board).
socket_path() {
  for node_socket in "$rt/node$1"-*; do
    [ -S "$node_socket" ] && echo "$node_socket" && return 0
  done
  return 1
}
socket_of() { socket_path "$1" >/dev/null; }
visit_pid() { pgrep -f "wmbls N$1 #$world/module/" | head -n 1; }
# The monitor running on a terminal of this test's tmux (other tests may run
# monitors of their own meanwhile).
monitor_pid() { pgrep -P "$(tmux_ display-message -p -t "$1" '#{pane_pid}')" -f wmbls-monitor | head -n 1; }

# The caller's bytes as hexadecimal pairs, each after a blank, so that a
# search matches whole bytes only.
hex() { od -An -tx1 -v | tr -s ' \n' '  '; }
# caller_got <node> <printf format>: the caller has received these bytes.
caller_got() {
  [ -e "$work/caller$1.bytes" ] || return 1
  wanted=$(printf "$2" | hex | sed 's/ *$//')
  hex <"$work/caller$1.bytes" | grep -qF -- "$wanted"
}
# How often the caller has received a text.
caller_count() { grep -aoF -- "$2" "$work/caller$1.bytes" 2>/dev/null | wc -l; }
