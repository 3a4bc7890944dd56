#!/bin/sh
# Calls `make play-web` from headless Chromium (web/test/browser_test.mjs
# drives it through the DevTools protocol), with `make play-telnet` of a
# second demo host beside it for the latency of the two paths; then Ctrl-C
# stops the web front, and both of its servers with it. Each front runs on
# a tmux terminal, with demo hosts and ports of this test's own.
# Usage: browser_test.sh <build directory>
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
needs="the web front cannot be called here"
. "$source_dir/tests/tmux_harness.sh"
. "$source_dir/tests/tmux_terminals.sh"
need_tools "$needs" socat make websocketd node flock python3
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "SKIPPED: nginx is not installed, so $needs"; exit 77; }
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$chromium" ] || [ ! -x "$chromium" ]; then
  echo "SKIPPED: Chromium is not installed (tools/install-deps.sh installs it; CHROMIUM= names another), so $needs"
  exit 77
fi
for package in puppeteer-core pngjs; do
  [ -d "$build/web/node_modules/$package" ] ||
    fail "$build/web/node_modules/$package is missing: the build installs the npm packages"
done
need_utf8_locale

web_play="$work/web demo"
telnet_play="$work/telnet demo"
cleanup_more() {
  kill ${lonely_pid:-} ${crowded_pid:-} ${holder_pid:-} ${closed_pid:-} 2>/dev/null || true
  wait_for_visits_to_end
}
fail_more() {
  for log in "$web_play/web.log" "$web_play/websocketd.log" "$web_play/nginx.log" "$telnet_play/telnet.log" \
    "${login_play:-}/web.log" "${login_play:-}/websocketd.log" "${login_play:-}/nginx.log"; do
    [ -s "$log" ] && { echo "--- $log:"; tail -n 20 "$log"; }
  done
  return 0
}

listening() { socat -T1 /dev/null "TCP:127.0.0.1:$1" 2>/dev/null; }
start_web() {
  web_port=$(free_port)
  board_port=$(free_port)
  ready="Open  http://127.0.0.1:$web_port/  in a web browser"
  start web "make play-web BUILD='$build' PLAY_DIR='$web_play' WEB_PORT=$web_port BOARD_PORT=$board_port"
}
start_telnet() {
  telnet_port=$(free_port)
  ready="call in with  telnet localhost $telnet_port"
  start telnet "make play-telnet BUILD='$build' PLAY_DIR='$telnet_play' PORT=$telnet_port"
}
front_on_free_ports web start_web
front_on_free_ports telnet start_telnet
wait_until "the web front does not listen on port $web_port" web listening "$web_port"
wait_until "the board does not listen on port $board_port" web listening "$board_port"

# --- The login: make play-web LOGIN=1 of a third demo host, whose callers
# log in as its patients with the passwords it lays out and shows.
login_play="$work/login demo"
start_login() {
  login_web_port=$(free_port)
  login_board_port=$(free_port)
  ready="Open  http://127.0.0.1:$login_web_port/  in a web browser"
  start login "make play-web BUILD='$build' PLAY_DIR='$login_play' WEB_PORT=$login_web_port BOARD_PORT=$login_board_port LOGIN=1"
}
front_on_free_ports login start_login
wait_until "the login's web front does not listen on port $login_web_port" login listening "$login_web_port"
wait_until "the login's board does not listen on port $login_board_port" login listening "$login_board_port"
wait_until "the login's websocketd does not listen on port $((login_board_port + 1))" login \
  listening "$((login_board_port + 1))"
login_password=$(sed -n 's/^Tess Whitfield://p' "$login_play/callers.passwords")
[ -n "$login_password" ] || fail "make play-web LOGIN=1 laid out no password for Tess Whitfield" login
# The passwords are shown with the names (the last of them is on the
# screen still).
last=$(tail -n 1 "$login_play/callers.passwords" | sed 's/:/: /')
on_screen login "$last" || fail "make play-web LOGIN=1 did not show the passwords" login
# --- (the login's part ends here; its checks are RunLogin in browser_test.mjs)

"$build/cp437_to_utf8" <"$web_play/module/WIMBLEST.ANS" >"$work/title.utf8"
# A page whose board cannot be reached: the front's own nginx, on a port of
# its own, passing the line to a port where nothing listens. And a front
# the browser test fills: the same, passing the line to a board that takes
# each call and never answers, so that nginx holds it.
closed_port "$work/dead.port" || fail "no port could be held closed" web
dead_port=$(cat "$work/dead.port")
python3 -c 'import socket
board = socket.socket()
board.bind(("127.0.0.1", 0))
board.listen(64)
print(board.getsockname()[1], flush=True)
calls = []
while True:
    calls.append(board.accept()[0])' >"$work/held.port" 2>/dev/null &
holder_pid=$!
while [ ! -s "$work/held.port" ] && kill -0 "$holder_pid" 2>/dev/null; do sleep 0.05; done
[ -s "$work/held.port" ] || fail "no board that holds calls could start" web
held_port=$(cat "$work/held.port")
# start_front <name> <board port>: nginx of make play-web's configuration
# in $work/<name>, on a free port (front_port), its line to the port given.
start_front() {
  front_port=$(free_port)
  sed -e "s|$web_play/web-run/|$work/$1/|g" -e "s|127\.0\.0\.1:$web_port|127.0.0.1:$front_port|" \
    -e "s|127\.0\.0\.1:$board_port|127.0.0.1:$2|" "$web_play/web-run/nginx.conf" >"$work/$1/nginx.conf"
  "$nginx" -p "$work/$1" -e stderr -c "$work/$1/nginx.conf" -g 'daemon off;' \
    2>"$work/$1/nginx.log" &
  front_pid=$!
  waited=0
  until listens "$front_pid" "$front_port"; do
    kill -0 "$front_pid" 2>/dev/null || return 1
    waited=$((waited + 1))
    [ "$waited" -lt 400 ] || fail "the $1 front's nginx did not listen in 20 s" web
    sleep 0.05
  done
}
run_front() {
  mkdir "$work/$1"
  tries=0
  until start_front "$1" "$2"; do
    tries=$((tries + 1))
    grep -q "Address already in use" "$work/$1/nginx.log" && [ "$tries" -lt 5 ] ||
      fail "the $1 front's nginx did not start: $(cat "$work/$1/nginx.log")" web
  done
}
run_front lonely "$dead_port"
lonely_pid=$front_pid
lonely_port=$front_port
run_front crowded "$held_port"
crowded_pid=$front_pid
crowded_port=$front_port
# The test beside the build's npm packages, where node finds them.
mkdir "$work/browser"
ln -s "$build/web/node_modules" "$work/browser/node_modules"
cp "$source_dir/web/test/browser_test.mjs" "$work/browser/"
status=0
WEB_URL="http://127.0.0.1:$web_port/" PLAY="$web_play" TITLE_UTF8="$work/title.utf8" \
  PAGE_COLOURS="$build/web/page/pc-colours.js" \
  TELNET_PORT="$telnet_port" LONELY_PORT="$lonely_port" CHROMIUM="$chromium" WORK="$work" \
  CROWDED_PORT="$crowded_port" CROWDED_CONF="$work/crowded/nginx.conf" \
  LOGIN_URL="http://127.0.0.1:$login_web_port/" LOGIN_PLAY="$login_play" \
  LOGIN_PASSWORD="$login_password" \
  node "$work/browser/browser_test.mjs" || status=$?
[ "$status" -eq 0 ] || fail "the browser's calls (above)" web telnet login

# Ctrl-C stops both of the web front's servers.
keys login C-c
keys web C-c
wait_until "nginx still listens on port $web_port after Ctrl-C" web eval "! listening $web_port"
wait_until "the board still listens on port $board_port after Ctrl-C" web eval "! listening $board_port"
wait_until "a server of the web front outlived Ctrl-C" web eval \
  "! pgrep -f -- '--port $board_port' >/dev/null && ! pgrep -f '$web_play/web-run' >/dev/null"
echo "PASSED: make play-web called from Chromium, and stopped with Ctrl-C"
