#!/usr/bin/env python3
"""The web front's engines side by side (the figures of docs/SYSOP.md).

Each engine serves a demo host of its own on ports of 127.0.0.1:
  websockify          websockify as the package shipped it, bridging to a
                      socat board port
  nginx+websockify    the same behind the front's bounds: nginx and the
                      relay (socat, two minutes of no byte taken)
  websocketd          websocketd alone, one launcher per call on pipes
  nginx+websocketd    make play-web: websocketd behind nginx and the relay
and meets two callers: a typist who sends a key every 0.2 s and never
reads, for TYPIST seconds (180), and 300 half-sent handshakes, watched
for 60 s. Printed: the front's memory (PSS of its own processes, the
module's apart) and when each caller was closed.

Usage: front_compare.py <build directory> [typist seconds]
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import front_probe  # noqa: E402

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


class Engine:
    def __init__(self, kind, build, work):
        self.kind = kind
        self.build = build
        self.play = os.path.join(work, kind)
        self.page = os.path.join(build, "web", "page")
        self.web_port = front_probe.free_port()
        self.processes = []

    def spawn(self, *argv, log):
        process = subprocess.Popen(argv, cwd=self.play, stdin=subprocess.DEVNULL,
                                   stdout=open(os.path.join(self.play, log), "ab"),
                                   stderr=subprocess.STDOUT, start_new_session=True)
        self.processes.append(process)
        return process

    def nginx(self, upstream):
        run = os.path.join(self.play, "door")
        os.makedirs(run, exist_ok=True)
        with open(os.path.join(SOURCE, "sysop", "wmbls-web-nginx.conf")) as f:
            text = f.read()
        text = (text.replace("/run/wmbls-web-nginx/", run + "/")
                .replace("/usr/share/wmbls/web", self.page)
                .replace("127.0.0.1:8023", f"127.0.0.1:{self.web_port}")
                .replace("127.0.0.1:2324", f"127.0.0.1:{upstream}"))
        with open(os.path.join(run, "nginx.conf"), "w") as f:
            f.write(text)
        nginx = shutil.which("nginx") or "/usr/sbin/nginx"
        self.spawn(nginx, "-p", run, "-e", "stderr", "-c", os.path.join(run, "nginx.conf"),
                   "-g", "daemon off;", log="nginx.log")

    def start(self):
        subprocess.run([os.path.join(self.build, "make_demo_host"), self.play, SOURCE],
                       check=True, stdout=subprocess.DEVNULL)
        script = os.path.join(self.play, "web-front.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nexec '{self.build}/wmbls-launch' --charset utf-8 "
                    "--log web.log host module\n")
        os.chmod(script, 0o755)
        board = front_probe.free_port()
        middle = front_probe.free_port()
        relay = front_probe.free_port()
        self.inner_ports = (board, middle, relay)
        # The relay of wmbls-web@.service: a line that takes no byte for two
        # minutes is cut.
        relay_to = lambda port: ["socat", f"TCP-LISTEN:{relay},bind=127.0.0.1,reuseaddr,fork,"
                                 "nodelay,setsockopt-int=6:18:120000",
                                 f"TCP:127.0.0.1:{port},nodelay"]
        socat = ["socat", f"TCP-LISTEN:{board},bind=127.0.0.1,reuseaddr,fork,nodelay",
                 "EXEC:./web-front.sh,nofork"]
        websocketd = ["websocketd", "--binary", "--address", "127.0.0.1", "--maxforks", "12",
                      "--closems", "2000", "--loglevel", "access"]
        if self.kind == "websockify":
            self.spawn(*socat, log="socat.log")
            self.spawn("websockify", "--web", self.page, f"127.0.0.1:{self.web_port}",
                       f"127.0.0.1:{board}", log="websockify.log")
        elif self.kind == "nginx+websockify":
            self.spawn(*socat, log="socat.log")
            self.spawn("websockify", f"127.0.0.1:{middle}", f"127.0.0.1:{board}",
                       log="websockify.log")
            self.spawn(*relay_to(middle), log="relay.log")
            self.nginx(relay)
        elif self.kind == "websocketd":
            self.spawn(*websocketd, "--port", str(self.web_port), "--staticdir", self.page,
                       "./web-front.sh", log="websocketd.log")
        else:
            self.spawn(*websocketd, "--port", str(board), "./web-front.sh", log="websocketd.log")
            self.spawn(*relay_to(board), log="relay.log")
            self.nginx(relay)
        end = time.monotonic() + 10
        while not front_probe.listening(self.web_port):
            if time.monotonic() > end:
                raise SystemExit(f"{self.kind} does not listen on {self.web_port}")
            time.sleep(0.1)
        time.sleep(0.5)

    def roots(self):
        return [p.pid for p in self.processes]

    def stop(self):
        for process in self.processes:
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in self.processes:
            process.wait()


def mib(kib):
    return f"{kib / 1024:.1f}"


def run(engine, seconds, results):
    figures = {}
    samples, cut = front_probe.typist(engine.web_port, engine.roots(), seconds,
                                      ports=(engine.web_port,) + engine.inner_ports,
                                      inner_ports=engine.inner_ports)
    figures["typist"] = samples
    figures["cut"] = cut
    time.sleep(3)
    figures["half"] = front_probe.half_open(engine.web_port, engine.roots(), 300, wait=60)
    time.sleep(2)
    figures["idle"] = front_probe.memory(engine.roots())
    results[engine.kind] = figures


def main():
    build = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 180
    work = tempfile.mkdtemp(prefix="front-compare-")
    engines = [Engine(kind, build, work) for kind in
               ("websockify", "nginx+websockify", "websocketd", "nginx+websocketd")]
    results = {}
    try:
        for engine in engines:
            engine.start()
        threads = [threading.Thread(target=run, args=(e, seconds, results)) for e in engines]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        for engine in engines:
            engine.stop()
        shutil.rmtree(work, ignore_errors=True)
    print("engine | typist: front MiB at 30/90/150 s (module; in sockets) | typist cut at | "
          "300 half-open: front MiB before/with/after, processes | closed (last at)")
    for engine in engines:
        f = results[engine.kind]
        at = {round(s[0] / 5) * 5: s for s in f["typist"]}
        grow = "/".join(mib(at[t][1]) if t in at else "-" for t in (30, 90, 150))
        module = mib(max(s[2] for s in f["typist"]))
        sockets = "/".join(mib(at[t][3]) if t in at else "-" for t in (30, 90, 150))
        half = f["half"]
        print(f"{engine.kind} | {grow} ({module}; {sockets}) | {f['cut'] or 'not by ' + str(seconds)} s | "
              f"{mib(half['before'][0])}/{mib(half['during'][0])}/{mib(half['after'][0])}, "
              f"{half['before'][2]}/{half['during'][2]}/{half['after'][2]} | "
              f"{half['closed']} ({half['last_closed']} s)")


if __name__ == "__main__":
    main()
