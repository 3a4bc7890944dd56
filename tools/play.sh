#!/bin/sh
# Plays the module by hand against the demo host in play/.
#
#   tools/play.sh local    a local visit on node 0 in this terminal
#   tools/play.sh fresh    the demo host laid out anew, then a local visit
#   tools/play.sh remote   a visit on node 1, whose COM1 is a pseudo-terminal;
#                          this terminal is the sysop's screen
#   tools/play.sh call     this terminal becomes the caller of the remote visit
#   tools/play.sh telnet   the telnet front on 127.0.0.1 port $PORT (2323):
#                          every connection becomes a visit on a free node
#   tools/play.sh web      the web front on 127.0.0.1 port $WEB_PORT (8023):
#                          nginx serves the page and passes each browser's
#                          call to websocketd on the board's port
#                          $BOARD_PORT (2324), where it becomes a visit
#   tools/play.sh summary  tells again what the last visit changed
#
# PLAYER="<BBS user name>" picks who calls; without it the last caller of
# that node calls again. BUILD names the build directory (build, relative
# to the source tree or absolute). PLAY_DIR names the demo host's directory
# (play/ in the source tree).
# CHARSET=utf-8 makes the telnet front send UTF-8 instead of code page 437.
# LOGIN=1 makes each caller of the telnet and web fronts log in as one of
# the demo's patients (see login_callers), instead of all calling as one.
# NODES=<first>-<last> are the nodes the telnet and web fronts hand out
# (the launcher's --nodes, 1-8 when not given).
# After a visit the script tells what it changed in the host's files.
set -e

ROOT=$(cd "$(dirname "$0")/.." && pwd)
case "${BUILD:-build}" in
  /*) BUILD_DIR=$BUILD ;;
  *) BUILD_DIR=$ROOT/${BUILD:-build} ;;
esac
case "${PLAY_DIR:-}" in
  "") PLAY=$ROOT/play ;;
  /*) PLAY=$PLAY_DIR ;;
  *) PLAY=$(pwd)/$PLAY_DIR ;;
esac
GENERATOR=$BUILD_DIR/make_demo_host
TO_UTF8=$BUILD_DIR/cp437_to_utf8
WEB_PAGE=$BUILD_DIR/web/page
MODULE=$BUILD_DIR/wmbls
LAUNCH=$BUILD_DIR/wmbls-launch
LINE_MODULE_NAME=line-module
LINE_CALLER_NAME=line-caller
LINE_MODULE=$PLAY/$LINE_MODULE_NAME
LINE_CALLER=$PLAY/$LINE_CALLER_NAME

need_socat() {
  command -v socat >/dev/null 2>&1 && return
  echo "installing socat"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq socat
}

# need_build [program...]: the module, the demo host's tool and the
# caller's screen tool, and what else the front needs, are built.
need_build() {
  for program in "$MODULE" "$GENERATOR" "$TO_UTF8" "$@"; do
    if [ ! -x "$program" ]; then
      echo "$program is missing: run make first" >&2
      exit 1
    fi
  done
}

# listeners <port>: the inodes of the sockets that listen on that TCP
# port, of 127.0.0.1 or of every address, as the kernel's tables tell
# (state 0A is LISTEN).
listeners() {
  hex=$(printf '%04X' "$1")
  for table in /proc/net/tcp /proc/net/tcp6; do
    [ -r "$table" ] || continue
    awk -v port=":$hex" 'NR > 1 && $4 == "0A" && substr($2, length($2) - 4) == port { print $10 }' "$table"
  done
}

# port_in_use <port>: something listens on that TCP port.
port_in_use() { [ -n "$(listeners "$1")" ]; }

# listens <pid> <port>: the process holds a socket that listens on the
# port (its own, not another program's that took the port first).
listens() {
  for inode in $(listeners "$2"); do
    ls -l "/proc/$1/fd" 2>/dev/null | grep -qF "socket:[$inode]" && return 0
  done
  return 1
}

# until_listening <what> <log> <pid> <port> [<pid> <port>...]: waits until
# each server listens on its port; when one ends first (a port taken
# meanwhile by another program), says so with the end of its log and
# stops the script.
until_listening() {
  what=$1
  log=$2
  shift 2
  while [ $# -gt 0 ]; do
    until listens "$1" "$2"; do
      if ! kill -0 "$1" 2>/dev/null; then
        echo "$what ended before it listened on port $2:" >&2
        tail -n 5 "$log" >&2
        exit 1
      fi
      sleep 0.05
    done
    shift 2
  done
}

# need_free_port <port> <what> <variable>: stops, saying so, when the port
# is taken, before anything tells a caller where to call.
need_free_port() {
  if port_in_use "$1"; then
    echo "Port $1 ($2) is in use on this machine: stop what listens there, or pick" >&2
    echo "another port with $3=<port>." >&2
    exit 1
  fi
}

# The demo host is laid out once and then kept from visit to visit.
lay_out() {
  if [ ! -f "$PLAY/host/QUORVEX.CFG" ]; then
    "$GENERATOR" "$PLAY" "$ROOT"
  fi
}

# The modem file's first item: the BBS user who calls on the node.
caller_of() {
  head -n 1 "$PLAY/host/$1" | tr -d '\r' | sed 's/^"//; s/"$//'
}

# Copies what a visit may change, so that the summary can compare, and
# notes who calls.
snapshot() {
  rm -rf "$PLAY/.before"
  mkdir -p "$PLAY/.before"
  cp -r "$PLAY/data" "$PLAY/module" "$PLAY/.before/"
  printf '%s\n' "$1" >"$PLAY/.before/caller"
}

# The module's texts are code page 437; a UTF-8 terminal is given UTF-8.
show() {
  if [ "$(locale charmap 2>/dev/null)" = "UTF-8" ] && [ -x "$TO_UTF8" ]; then
    "$TO_UTF8"
  else
    cat
  fi
}

# On a terminal, a text longer than the screen is shown a screen at a
# time; a shorter one is written out at once (less -F) and stays on the
# screen (-X).
page() {
  if [ -t 1 ] && command -v less >/dev/null 2>&1; then
    less -R -F -X
  else
    cat
  fi
}

summary() {
  "$GENERATOR" --summary "$PLAY/.before" "$PLAY" "$1" | show | page
}

last_summary() {
  need_build
  if [ ! -f "$PLAY/.before/caller" ]; then
    echo "No visit to tell about in $PLAY yet." >&2
    exit 1
  fi
  summary "$(cat "$PLAY/.before/caller")"
}

# visit <node> <modem file> [environment assignments...]
visit() {
  node=$1
  modem=$2
  shift 2
  if [ -n "$PLAYER" ]; then
    "$GENERATOR" --caller "$PLAY" "$node" "$PLAYER"
  else
    "$GENERATOR" --caller "$PLAY" "$node"
  fi
  user=$(caller_of "$modem")
  snapshot "$user"
  status=0
  (cd "$PLAY/host" && env "$@" "$MODULE" "N$node" "#$PLAY/module/") || status=$?
  summary "$user"
  return $status
}

# The sysop's screen is 80x25; on fewer rows its status line (row 25) lands
# on row 24 and covers the module's key prompts there.
need_screen_size() {
  size=$(stty size 2>/dev/null) || return 0
  rows=${size% *}
  columns=${size#* }
  [ "$rows" -ge 25 ] && [ "$columns" -ge 80 ] && return
  echo "This terminal has $rows rows and $columns columns; the sysop's screen needs 25 and 80,"
  echo "or its status line covers row 24, where the module asks for keys."
  printf "Make the window larger, then press Enter (Ctrl-C stops): "
  read -r answer || true
}

local_visit() {
  need_build
  lay_out
  need_screen_size
  visit 0 MODEM.CFG
}

remote_visit() {
  need_build
  need_socat
  lay_out
  need_screen_size
  rm -f "$LINE_MODULE" "$LINE_CALLER" "$PLAY/socat.log"
  # The caller's end waits until somebody opens it (make call), so the visit
  # starts only when there is a caller on the line.
  # socat cuts its addresses at blanks, colons and commas, which a PLAY_DIR
  # may hold: it names the line's two ends from inside the demo host.
  (cd "$PLAY" && exec socat -d -d \
    "PTY,link=$LINE_MODULE_NAME,raw,echo=0" \
    "PTY,link=$LINE_CALLER_NAME,raw,echo=0,wait-slave") 2>"$PLAY/socat.log" &
  socat_pid=$!
  trap 'kill $socat_pid 2>/dev/null || true' EXIT INT TERM
  # The caller's end exists once socat has made it; only then can one call.
  while [ ! -e "$LINE_CALLER" ] && kill -0 $socat_pid 2>/dev/null; do
    sleep 0.1
  done
  echo "Node 1 is waiting for its caller: run  make call  in a second terminal."
  while ! grep -q "starting data transfer loop" "$PLAY/socat.log" 2>/dev/null; do
    if ! kill -0 $socat_pid 2>/dev/null; then
      echo "socat ended:" >&2
      cat "$PLAY/socat.log" >&2
      exit 1
    fi
    sleep 0.2
  done
  visit 1 MODEM.1 "WMBLS_COM1=$LINE_MODULE"
}

call() {
  need_socat
  if [ ! -e "$LINE_CALLER" ]; then
    echo "No line to call: start  make play-remote  in another terminal first." >&2
    exit 1
  fi
  echo "Connected to node 1. Ctrl-] hangs up."
  # Raw and 8-bit both ways, so Enter arrives as CR. What the module sends
  # is shown through show(); keys go to the line as they are typed.
  settings=$(stty -g 2>/dev/null) || settings=""
  status=0
  socat -,rawer,escape=0x1d "SYSTEM:'$0' caller-line" || status=$?
  # The visit leaves the terminal in its last colours, wherever its last
  # text ended: the shell gets its own colours back, on a line of its own.
  [ -z "$settings" ] || stty "$settings" 2>/dev/null || true
  printf '\033[0m\r\n'
  echo "Hung up."
  return $status
}

# The caller's side of the line, on standard input and output.
caller_line() {
  (cd "$PLAY" && exec socat - "OPEN:$LINE_CALLER_NAME,raw,echo=0") | show
}

# With LOGIN=1: the callers file of the fronts' --login, play/callers, one
# line per patient of the demo's name list, laid out the first time with a
# password made up for each, hashed by mkpasswd (the whois package); the
# passwords are kept beside it in play/callers.passwords, the demo's only,
# and shown each time.
login_callers() {
  if [ -n "$PLAYER" ]; then
    echo "PLAYER and LOGIN=1 do not go together: with LOGIN=1 each caller logs in" >&2
    exit 2
  fi
  if [ ! -f "$PLAY/callers" ]; then
    if ! command -v mkpasswd >/dev/null 2>&1; then
      echo "mkpasswd is missing: tools/install-deps.sh installs it (the whois package)" >&2
      exit 1
    fi
    (
      umask 077
      echo "# The demo's callers, for --login: <BBS user name>:<password hash>" >"$PLAY/callers.tmp"
      : >"$PLAY/callers.passwords.tmp"
      tr -d '\r' <"$PLAY/data/NAMELIST.DAT" | sed 's/ *~.*//' | while IFS= read -r user; do
        [ -n "$user" ] || continue
        first=$(printf '%s' "$user" | sed 's/ .*//' | tr 'A-Z' 'a-z')
        password="$first-$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')"
        hash=$(printf '%s' "$password" | mkpasswd -m yescrypt -s)
        printf '%s:%s\n' "$user" "$hash" >>"$PLAY/callers.tmp"
        printf '%s:%s\n' "$user" "$password" >>"$PLAY/callers.passwords.tmp"
      done
      mv "$PLAY/callers.passwords.tmp" "$PLAY/callers.passwords"
      mv "$PLAY/callers.tmp" "$PLAY/callers"
    )
  fi
  echo "Callers log in as the demo's patients (BBS user name, then password):"
  sed 's/^\([^:]*\):\(.*\)$/  \1: \2/' "$PLAY/callers.passwords"
}

# NODES= as the launcher takes it (FIRST-LAST, or one node), checked
# before the front listens.
need_nodes() {
  case "${NODES:-}" in
    "" | [1-9] | [1-9][0-9] | [1-9]-[1-9] | [1-9]-[1-9][0-9] | [1-9][0-9]-[1-9][0-9]) ;;
    *)
      echo "NODES=$NODES: give the nodes as FIRST-LAST within 1-99, such as NODES=1-12" >&2
      exit 2
      ;;
  esac
}

# The nodes the fronts hand out, in words.
node_range() {
  range=${NODES:-1-8}
  case "$range" in
    *-*) echo "${range%%-*} to ${range#*-}" ;;
    *) echo "$range" ;;
  esac
}

# front_script <name> <command> <argument>...: socat cuts its addresses at
# blanks, colons and commas, which the launcher's path and the caller's
# name may hold: a front runs a start script in the demo host that holds
# each argument quoted for the shell.
front_script() {
  script=$1
  shift
  {
    echo '#!/bin/sh'
    printf 'exec'
    for argument in "$@"; do
      printf " '%s'" "$(printf '%s' "$argument" | sed "s/'/'\\\\''/g")"
    done
    echo
  } >"$PLAY/$script"
  chmod 755 "$PLAY/$script"
}

# socat listens and, for each connection, becomes the launcher with the
# connection as its standard input and output (as inetd and systemd's
# Accept=yes do), which takes a free node and becomes the module.
telnet_front() {
  need_build "$LAUNCH"
  need_socat
  need_nodes
  port=${PORT:-2323}
  need_free_port "$port" "the telnet front's" PORT
  lay_out
  set -- "$LAUNCH" --telnet
  [ -n "${CHARSET:-}" ] && set -- "$@" --charset "$CHARSET"
  [ -n "${NODES:-}" ] && set -- "$@" --nodes "$NODES"
  if [ -n "${LOGIN:-}" ]; then
    login_callers
    set -- "$@" --login callers
  elif [ -n "$PLAYER" ]; then
    set -- "$@" --caller "$PLAYER"
  fi
  set -- "$@" --log telnet.log host module
  front_script telnet-front.sh "$@"
  cd "$PLAY"
  # Where to call is told once socat, which this shell becomes, listens;
  # when it cannot (the port taken meanwhile), its own word says why.
  front=$$
  (
    while ! listens $front "$port"; do
      kill -0 $front 2>/dev/null || exit 0
      sleep 0.05
    done
    echo "Telnet front on 127.0.0.1 port $port: call in with  telnet localhost $port"
    echo "Each caller gets a free node of $(node_range); the module's reports go to $PLAY/telnet.log."
    echo "Ctrl-C stops the front (visits going on are not cut)."
  ) &
  exec socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork,nodelay" "EXEC:./telnet-front.sh,nofork"
}

# The web front: nginx serves the page on 127.0.0.1 port $WEB_PORT and
# passes each page's WebSocket to websocketd on the board's port
# $BOARD_PORT, which runs the launcher for each call with the call on its
# standard input and output (pipes), sending UTF-8. nginx runs with the
# package's own configuration, its paths and ports made the demo host's;
# WEB_STALL_SECONDS (120) is how long a caller may take no byte.
web_front() {
  need_build "$LAUNCH"
  need_nodes
  for engine in websocketd nginx; do
    if ! command -v $engine >/dev/null 2>&1 && [ ! -x /usr/sbin/$engine ]; then
      echo "$engine is missing: tools/install-deps.sh installs it" >&2
      exit 1
    fi
  done
  nginx=$(command -v nginx || echo /usr/sbin/nginx)
  if [ ! -f "$WEB_PAGE/index.html" ] || [ ! -f "$WEB_PAGE/xterm.js" ]; then
    echo "$WEB_PAGE is missing: run make first" >&2
    exit 1
  fi
  web_port=${WEB_PORT:-8023}
  board_port=${BOARD_PORT:-2324}
  need_free_port "$web_port" "the web page's" WEB_PORT
  need_free_port "$board_port" "the board's, behind the page" BOARD_PORT
  need_free_port "$((board_port + 1))" "websocketd's, after the board's" BOARD_PORT
  lay_out
  stall=${WEB_STALL_SECONDS:-120}
  set -- "$LAUNCH" --charset utf-8
  [ -n "${NODES:-}" ] && set -- "$@" --nodes "$NODES"
  if [ -n "${LOGIN:-}" ]; then
    login_callers
    set -- "$@" --login callers
  elif [ -n "$PLAYER" ]; then
    set -- "$@" --caller "$PLAYER"
  fi
  front_script web-front.sh "$@" --log web.log host module
  cd "$PLAY"
  run=$PLAY/web-run
  rm -rf "$run"
  mkdir -p "$run"
  sed -e "s|/run/wmbls-web-nginx/|$run/|g" -e "s|/usr/share/wmbls/web|$WEB_PAGE|g" \
    -e "s|127\.0\.0\.1:8023|127.0.0.1:$web_port|g" \
    -e "s|127\.0\.0\.1:2324|127.0.0.1:$board_port|g" \
    -e "s|_timeout 120s|_timeout ${stall}s|g" \
    "$ROOT/sysop/wmbls-web-nginx.conf" >"$run/nginx.conf"
  # websocketd runs the launcher for each call, on the port after the
  # board's; socat relays each call to it from the board's port, cutting
  # off a caller who takes no byte for $stall seconds (TCP_USER_TIMEOUT on
  # the line from nginx, which stops reading when the caller does).
  websocketd --binary --address 127.0.0.1 --port "$((board_port + 1))" --maxforks 12 \
    --closems 2000 --loglevel access ./web-front.sh >>websocketd.log 2>&1 &
  board_pid=$!
  socat "TCP-LISTEN:$board_port,bind=127.0.0.1,reuseaddr,fork,nodelay,max-children=12,setsockopt-int=6:18:${stall}000" \
    "TCP:127.0.0.1:$((board_port + 1)),nodelay" >>socat.log 2>&1 &
  relay_pid=$!
  "$nginx" -p "$run" -e stderr -c "$run/nginx.conf" -g 'daemon off;' >>nginx.log 2>&1 &
  door_pid=$!
  trap 'kill $board_pid $relay_pid $door_pid 2>/dev/null || true' EXIT
  trap 'exit 130' INT TERM
  # Where to call is told once all three listen.
  until_listening websocketd websocketd.log $board_pid $((board_port + 1))
  until_listening socat socat.log $relay_pid "$board_port"
  until_listening nginx nginx.log $door_pid "$web_port"
  echo "Web front on 127.0.0.1 port $web_port (the board's port $board_port behind it)."
  echo "Open  http://127.0.0.1:$web_port/  in a web browser: one visit per tab."
  echo "Each caller gets a free node of $(node_range); the module's reports go to $PLAY/web.log."
  echo "Ctrl-C stops the front and hangs up its calls (each visit saved)."
  # Whichever ends first takes the other with it.
  while kill -0 $board_pid 2>/dev/null && kill -0 $relay_pid 2>/dev/null &&
    kill -0 $door_pid 2>/dev/null; do
    wait $board_pid $relay_pid $door_pid 2>/dev/null || true
  done
}

case "$1" in
  local) local_visit ;;
  fresh)
    # Only a demo host is thrown away, never a directory named by mistake.
    if [ -e "$PLAY" ] && [ ! -f "$PLAY/host/QUORVEX.CFG" ] &&
      [ -n "$(ls -A "$PLAY" 2>/dev/null)" ]; then
      echo "$PLAY holds no demo host; not removing it" >&2
      exit 1
    fi
    rm -rf "$PLAY"
    local_visit
    ;;
  remote) remote_visit ;;
  call) call ;;
  summary) last_summary ;;
  caller-line) caller_line ;;
  telnet) telnet_front ;;
  web) web_front ;;
  *)
    echo "usage: $0 local|fresh|remote|call|summary|telnet|web" >&2
    exit 2
    ;;
esac
