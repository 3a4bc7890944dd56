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
. "$source_dir/src/testing/tmux_harness.sh"
. "$source_dir/src/testing/tmux_terminals.sh"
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
cleanup_more() { wait_for_visits_to_end; }
fail_more() {
  for log in "$web_play/web.log" "$web_play/websocketd.log" "$web_play/nginx.log" "$telnet_play/telnet.log"; do
    [ -s "$log" ] && { echo "--- $log:"; tail -n 20 "$log"; }
  done
  return 0
}

# A port the kernel just had free; each copy of the test gets its own.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
listening() { socat -T1 /dev/null "TCP:127.0.0.1:$1" 2>/dev/null; }
web_port=$(free_port)
board_port=$(free_port)
telnet_port=$(free_port)

start() {
  name=$1
  shift
  tmux_ new-session -d -s "$name" -x 80 -y 25 -c "$source_dir" "$*; echo \"[exit \$?]\"; sleep 120"
}
start web "make play-web BUILD='$build' PLAY_DIR='$web_play' WEB_PORT=$web_port BOARD_PORT=$board_port"
wait_for web "Open  http://127.0.0.1:$web_port/  in a web browser"
start telnet "make play-telnet BUILD='$build' PLAY_DIR='$telnet_play' PORT=$telnet_port"
wait_for telnet "call in with  telnet localhost $telnet_port"
wait_until "the web front does not listen on port $web_port" web listening "$web_port"
wait_until "the board does not listen on port $board_port" web listening "$board_port"

"$build/cp437_to_utf8" <"$web_play/module/WIMBLEST.ANS" >"$work/title.utf8"
# A page whose board cannot be reached: the front's own nginx, on a port of
# its own, passing the line to a port where nothing listens.
lonely_port=$(free_port)
dead_port=$(free_port)
mkdir "$work/lonely"
sed -e "s|$web_play/web-run/|$work/lonely/|g" -e "s|127\.0\.0\.1:$web_port|127.0.0.1:$lonely_port|" \
  -e "s|127\.0\.0\.1:$board_port|127.0.0.1:$dead_port|" "$web_play/web-run/nginx.conf" >"$work/lonely/nginx.conf"
# The test beside the build's npm packages, where node finds them.
mkdir "$work/browser"
ln -s "$build/web/node_modules" "$work/browser/node_modules"
cp "$source_dir/web/test/browser_test.mjs" "$work/browser/"
status=0
WEB_URL="http://127.0.0.1:$web_port/" PLAY="$web_play" TITLE_UTF8="$work/title.utf8" \
  TELNET_PORT="$telnet_port" LONELY_PORT="$lonely_port" CHROMIUM="$chromium" WORK="$work" \
  NGINX="$nginx" LONELY_CONF="$work/lonely/nginx.conf" \
  node "$work/browser/browser_test.mjs" || status=$?
[ "$status" -eq 0 ] || fail "the browser's calls (above)" web telnet

# Ctrl-C stops both of the web front's servers.
keys web C-c
wait_until "nginx still listens on port $web_port after Ctrl-C" web eval "! listening $web_port"
wait_until "the board still listens on port $board_port after Ctrl-C" web eval "! listening $board_port"
wait_until "a server of the web front outlived Ctrl-C" web eval \
  "! pgrep -f -- '--port $board_port' >/dev/null && ! pgrep -f '$web_play/web-run' >/dev/null"
echo "PASSED: make play-web called from Chromium, and stopped with Ctrl-C"
