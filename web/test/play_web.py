"""`make play-web`'s own front (tools/play.sh web) run for a test: on
ports and a demo host of its own, its engines' logs shown when a check
failed, and the checks counted.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import front_probe  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ENGINES = ("websocketd", "socat", "flock")


class Checks:
    """Failed checks, each said as it fails."""

    def __init__(self):
        self.failures = 0

    def __call__(self, holds, what):
        if not holds:
            self.failures += 1
            print(f"FAILED: {what}")
        return holds

    def wait(self, what, condition, seconds):
        """Waits for `condition`, looking every 0.1 s; a failed check after
        `seconds`."""
        end = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > end:
                return self(False, what)
            time.sleep(0.1)
        return True


def missing_engine():
    """What of the web front's engines is missing here (None when none)."""
    for tool in ENGINES:
        if not shutil.which(tool):
            return tool
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    return None if os.access(nginx, os.X_OK) else "nginx"


class PlayWeb:
    """tools/play.sh web, with the settings given (WEB_STALL_SECONDS=,
    NODES=, ...) added to its environment."""

    def __init__(self, build, checks, **settings):
        self.checks = checks
        self.work = tempfile.mkdtemp(prefix="play-web-")
        self.play = os.path.join(self.work, "play")
        self.log = None
        # Once the front says where to call, its servers listen. One that
        # cannot, because a port was taken between the choice and the start
        # (by a test running at the same time), ends saying so: it is
        # started again on new ports, four times at most.
        for _ in range(5):
            self._start(build, settings)
            if self._said_where_to_call() or not self._port_taken():
                break
            print(f"note: a port of the front was taken meanwhile; trying others:\n"
                  f"{self.log_tail('front.log')}")

    def _start(self, build, settings):
        self.web_port, self.board_port = front_probe.free_port(), front_probe.free_port()
        while self.board_port + 1 == self.web_port:
            self.board_port = front_probe.free_port()
        env = dict(os.environ, BUILD=os.path.abspath(build), PLAY_DIR=self.play,
                   WEB_PORT=str(self.web_port), BOARD_PORT=str(self.board_port), PLAYER="",
                   WMBLS_RUNTIME_DIR=os.path.join(self.work, "monitor"))
        env.update({key: str(value) for key, value in settings.items()})
        if self.log:
            self.log.close()
        self.log = open(os.path.join(self.work, "front.log"), "wb")
        self.front = subprocess.Popen([os.path.join(SOURCE, "tools", "play.sh"), "web"],
                                      env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                      stderr=subprocess.STDOUT, start_new_session=True)

    def _said_where_to_call(self, seconds=60):
        end = time.monotonic() + seconds
        while self.front.poll() is None and time.monotonic() < end:
            if "Open  http://" in self.log_tail("front.log"):
                return True
            time.sleep(0.1)
        return False

    def _port_taken(self):
        told = self.log_tail("front.log")
        return self.front.poll() is not None and (
            "is in use" in told or "Address already in use" in told)

    def __enter__(self):
        return self

    def started(self):
        """Whether the front listens on its ports (a failed check if not)."""
        if not self.checks(self.front.poll() is None, "make play-web ended"):
            return False
        if not self.checks.wait("make play-web does not listen",
                                lambda: front_probe.listening(self.web_port), 20):
            return False
        if not self.checks.wait("the board's port does not listen",
                                lambda: front_probe.listening(self.board_port), 10):
            return False
        time.sleep(0.5)
        return True

    @property
    def roots(self):
        return [self.front.pid]

    def node_lock(self, node):
        return os.path.join(self.play, "host", f"NODE.{node}.LCK")

    def node_busy(self, node):
        lock = self.node_lock(node)
        return os.path.exists(lock) and subprocess.run(
            ["flock", "-n", lock, "true"]).returncode != 0

    def busy_nodes(self, nodes):
        return [node for node in nodes if self.node_busy(node)]

    def log_tail(self, name, lines=15):
        path = os.path.join(self.work, name)
        if not os.path.exists(path):
            return ""
        with open(path, errors="replace") as f:
            return "".join(f.readlines()[-lines:])

    def __exit__(self, *_):
        try:
            os.killpg(self.front.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.front.wait()
        self.log.close()
        if self.checks.failures:
            for name in ("front.log", "play/nginx.log", "play/socat.log", "play/websocketd.log"):
                tail = self.log_tail(name)
                if tail:
                    print(f"--- {name}:\n{tail}")
        shutil.rmtree(self.work, ignore_errors=True)
