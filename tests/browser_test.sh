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
cleanup_more() { wait_for_visits_to_end; }
fail_more() {
  for log in "$web_play/web.log" "$web_play/websocketd.log" "$web_play/nginx.log" "$telnet_play/telnet.log" \
    "${login_play:-}/web.log" "${login_play:-}/websocketd.log" "${login_play:-}/nginx.log"; do
    [ -s "$log" ] && { echo "--- $log:"; tail -n 20 "$log"; }
  done
  return 0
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

# --- The login: make play-web LOGIN=1 of a third demo host, whose callers
# log in as its patients with the passwords it lays out and shows.
login_play="$work/login demo"
login_web_port=$(free_port)
login_board_port=$(free_port)
start login "make play-web BUILD='$build' PLAY_DIR='$login_play' WEB_PORT=$login_web_port BOARD_PORT=$login_board_port LOGIN=1"
wait_for login "Open  http://127.0.0.1:$login_web_port/  in a web browser"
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
# its own, passing the line to a port where nothing listens (where the
# browser test later holds calls, to fill the front).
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
  PAGE_COLOURS="$build/web/page/pc-colours.js" \
  TELNET_PORT="$telnet_port" LONELY_PORT="$lonely_port" CHROMIUM="$chromium" WORK="$work" \
  NGINX="$nginx" LONELY_CONF="$work/lonely/nginx.conf" DEAD_PORT="$dead_port" \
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
