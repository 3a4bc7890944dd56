#!/bin/sh
# Installs, on a Debian machine, the packages the build and the tests need,
# and only those that are missing.
set -e
need=""
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg -s "$1" >/dev/null 2>&1; }
have_cmd cmake || need="$need cmake"
have_cmd ninja || need="$need ninja-build"
have_cmd g++ || need="$need g++"
have_cmd tmux || need="$need tmux"
have_cmd socat || need="$need socat"
have_cmd telnet || need="$need telnet"
have_cmd run-clang-tidy || need="$need clang-tidy"
have_cmd scdoc || need="$need scdoc"
have_cmd man || need="$need man-db"
have_cmd groff || need="$need groff-base"
have_cmd dpkg-shlibdeps || need="$need dpkg-dev"
have_cmd lintian || need="$need lintian"
have_cmd less || need="$need less"
# The log rotation of the package, tried by its test, and a faster clock
# for the process test of an idle caller.
have_cmd logrotate || [ -x /usr/sbin/logrotate ] || need="$need logrotate"
have_cmd faketime || need="$need faketime"
# The web front: nginx, socat and websocketd (websockify only for the
# engines' comparison), npm for the page's terminal emulator, and the
# browser of its tests with a monospaced font for the letters.
have_cmd nginx || [ -x /usr/sbin/nginx ] || need="$need nginx"
have_cmd websocketd || need="$need websocketd"
have_cmd websockify || need="$need websockify"
have_cmd node || need="$need nodejs"
have_cmd npm || need="$need npm"
have_cmd chromium || have_cmd chromium-browser || [ -n "${CHROMIUM:-}" ] || need="$need chromium"
have_pkg fonts-dejavu-core || need="$need fonts-dejavu-core"
# The launcher's login: libxcrypt's header, mkpasswd (whois) for the demo's
# callers, htpasswd (apache2-utils) for the test of the guide's steps, and fail2ban-regex for the test of the shipped filter.
have_pkg libcrypt-dev || need="$need libcrypt-dev"
have_cmd mkpasswd || need="$need whois"
have_cmd htpasswd || need="$need apache2-utils"
have_cmd fail2ban-regex || need="$need fail2ban"
# make cluster: GlusterFS's server and FUSE client, network namespaces.
have_cmd glusterd || need="$need glusterfs-server"
have_cmd glusterfs || need="$need glusterfs-client"
have_cmd ip || need="$need iproute2"
have_pkg libgtest-dev || need="$need libgtest-dev"
have_pkg libgmock-dev || need="$need libgmock-dev"
have_pkg libbenchmark-dev || need="$need libbenchmark-dev"
if [ -n "$need" ]; then
  echo "installing:$need"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $need
  # make cluster starts glusterds of its own; the machine's, which the
  # package may have started, is not left running.
  case " $need " in
    *" glusterfs-server "*)
      if [ -d /run/systemd/system ]; then
        $SUDO systemctl disable --now glusterd.service >/dev/null 2>&1 || true
      fi ;;
  esac
fi
