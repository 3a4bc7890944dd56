#!/usr/bin/env python3
"""The web front's calls at once in all, filled with real calls through
`make play-web`'s own engines.

- The bound is the same number everywhere it is shipped: nginx's
  `limit_conn wmbls_all` (for the line and for room/all), the relay
  socket's MaxConnections, websocketd's --maxforks in its unit and in make
  play-web, and socat's max-children there (also as the running engines
  have it); and it leaves callers over the unit's nodes, so that they are
  told every node is busy. The bound per address is one number for the
  line and for room/address.
- The front filled: as many calls as the bound, three (the bound per
  address) from each of 127.0.0.2, 127.0.0.3, ..., on one node more than
  that (NODES=), so that each call is held in a visit of its own. They all
  call as the demo's caller of MODEM.CFG: one is inside, the others are
  held at Glitch's words that they are already in.
- The next call, from an address of its own, is answered 429 at once, by
  the bound in all; so is a request for room/all (which a refused page
  asks), while room/address answers 200 there and 429 to an address at
  its bound. With no call in, both answer 200.
- A call that ends makes room at once: a call made as it ends is let in
  and gets a visit.
- A call let in when every node is busy (the nodes held as visits of
  another front would) is told so and hung up, its place free again.
- Once every call has ended: the nodes free, the front's processes as
  before, nginx's and socat's memory back, and websocketd's within what
  its calls at once can hold, after three fillings (a call's buffer left
  behind would pass that).

Usage: front_fill_test.py <build directory>. Exit 0 when every check held,
77 when an engine is missing.
"""

import fcntl
import os
import re
import select
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import front_probe  # noqa: E402
from play_web import SOURCE, Checks, PlayWeb, missing_engine  # noqa: E402

check = Checks()
# websocketd reads each call's board into a buffer of 10 MiB of its own
# (its binary mode); the Go runtime keeps up to twice what was in use at
# its last collection before it gives memory back.
WEBSOCKETD_CALL_KIB = 10 * 1024
BUSY = b"Every node is busy. Please call again later."


def shipped(path, pattern, what, times=1):
    """The number `pattern` finds in `path`, named `times` times, the same
    each time."""
    with open(os.path.join(SOURCE, path)) as f:
        found = re.findall(pattern, f.read(), re.M)
    check(len(found) == times and len(set(found)) == 1,
          f"{path} does not name {what} {times} times alike (found {found})")
    return int(found[0]) if found else None


def bounds():
    """The calls at once in all and per address, checked to agree wherever
    they are shipped."""
    # The line's bounds and those of the place that tells a refused page
    # which it met.
    total = shipped("sysop/wmbls-web-nginx.conf", r"^\s*limit_conn wmbls_all (\d+);",
                    "the calls at once in all", 2)
    per_address = shipped("sysop/wmbls-web-nginx.conf", r"^\s*limit_conn wmbls_address (\d+);",
                          "the calls at once per address", 2)
    others = {
        "the relay socket's MaxConnections":
            shipped("sysop/wmbls-web.socket", r"^MaxConnections=(\d+)$", "MaxConnections"),
        "the websocketd unit's --maxforks":
            shipped("sysop/wmbls-websocketd.service", r"--maxforks (\d+) ", "--maxforks"),
        "make play-web's websocketd --maxforks":
            shipped("tools/play.sh", r"--maxforks (\d+) ", "websocketd's --maxforks"),
        "make play-web's socat max-children":
            shipped("tools/play.sh", r"max-children=(\d+),", "socat's max-children"),
    }
    for what, number in others.items():
        check(number == total, f"{what} is {number}, nginx's calls at once in all {total}")
    with open(os.path.join(SOURCE, "sysop", "wmbls-websocketd.service")) as f:
        nodes = re.search(r"--nodes (\d+)-(\d+) ", f.read())
    check(nodes is not None, "the websocketd unit names no --nodes")
    if nodes and total:
        count = int(nodes.group(2)) - int(nodes.group(1)) + 1
        check(count < total, f"the websocketd unit hands out {count} nodes, the front lets "
              f"{total} calls in: a caller who finds every node in use is not told so")
    if per_address and total:
        check(per_address < total, "the calls per address are not fewer than in all")
    return total, per_address


def running_bounds(front, total):
    """The bound as make play-web's running engines were given it."""
    found = {}
    for pid in front_probe.tree(front.roots):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        name = os.path.basename(argv[0])
        if name == "websocketd" and "--maxforks" in argv:
            found["websocketd --maxforks"] = argv[argv.index("--maxforks") + 1]
        elif name == "socat":
            listen = re.search(r"max-children=(\d+)", " ".join(argv))
            if listen:
                found["socat max-children"] = listen.group(1)
    check(found == {"websocketd --maxforks": str(total), "socat max-children": str(total)},
          f"make play-web's engines run with {found}, nginx lets {total} calls in")


def read_for(sock, seconds, first=False):
    """What the front sends on `sock` within `seconds` (up to what came
    first, when `first`), and whether it closed the line by then."""
    data = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end and not (first and data):
        ready, _, _ = select.select([sock], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            break
        try:
            chunk = sock.recv(65536)
        except OSError:
            return data, True
        if not chunk:
            return data, True
        data += chunk
    return data, False


def answered(sock):
    """Whether the board has written to the call within 5 s."""
    data, _ = read_for(sock, 5, first=True)
    return len(data) > 0


class Filling:
    """The calls of the filling, by source address."""

    def __init__(self, front, total, per_address):
        self.front = front
        self.total = total
        self.per_address = per_address
        self.nodes = range(1, total + 2)
        self.calls = []

    def source(self, i):
        return f"127.0.0.{2 + i // self.per_address}"

    def spare_source(self):
        return self.source(self.total + self.per_address - 1)

    def call(self, source):
        try:
            sock = front_probe.open_call(self.front.web_port, source=source)
        except front_probe.Refused as refused:
            check(False, f"a call from {source} with {len(self.calls)} in was answered {refused}")
            return None
        except OSError as error:
            check(False, f"a call from {source} with {len(self.calls)} in was left without an "
                  f"answer ({error})")
            return None
        self.calls.append((sock, source))
        return sock

    def busy(self):
        return len(self.front.busy_nodes(self.nodes))

    def fill(self):
        for i in range(self.total):
            self.call(self.source(i))
        check(len(self.calls) == self.total, f"only {len(self.calls)} of {self.total} calls "
              "at once were let in")
        check.wait(f"{self.total} calls in, but not each on a node of its own",
                   lambda: self.busy() == self.total, 10)
        quiet = [source for sock, source in self.calls if not answered(sock)]
        check(not quiet, f"calls from {quiet} were let in but the board never wrote to them")

    def end_one(self):
        sock, source = self.calls.pop(0)
        sock.close()
        return source

    def end_all(self):
        while self.calls:
            self.end_one()


def room(fill, source):
    """What the places that tell a refused page why answer `source`: the
    status of room/all and of room/address."""
    statuses = []
    for path in ("/room/all", "/room/address"):
        sock = front_probe.connect(fill.front.web_port, source)
        try:
            sock.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Connection: close\r\n\r\n".encode())
            head, _ = read_for(sock, 5, first=True)
        finally:
            sock.close()
        status = head.split(b"\r\n", 1)[0].split(b" ")
        statuses.append(int(status[1]) if len(status) > 1 and status[1].isdigit() else None)
    return tuple(statuses)


def refused_next(fill):
    """The call over the bound: 429 at once, by the bound in all."""
    start = time.monotonic()
    try:
        sock = front_probe.open_call(fill.front.web_port, source=fill.spare_source())
        sock.close()
        check(False, f"call {fill.total + 1} was let in")
    except OSError:
        check(False, f"call {fill.total + 1} was left without an answer for "
              f"{time.monotonic() - start:.0f} s")
    except front_probe.Refused as refused:
        took = time.monotonic() - start
        print(f"call {fill.total + 1}: {refused}, after {took * 1000:.0f} ms")
        check(" 429 " in str(refused) + " ", f"call {fill.total + 1} was answered {refused}")
        check(took < 2, f"call {fill.total + 1} waited {took:.1f} s for its answer")
    check.wait("nginx's log does not say the calls at once in all were the bound",
               lambda: 'by zone "wmbls_all"' in fill.front.log_tail("play/nginx.log", 50), 3)
    check(fill.busy() == fill.total, "the refused call changed the nodes in use")
    # A page refused so is told every line is busy; a page from an address
    # at its own bound as well is told that first.
    answers = room(fill, fill.spare_source())
    check(answers == (429, 200), f"with the front full, room/all and room/address answered "
          f"{answers} to another address, not 429 and 200")
    answers = room(fill, fill.source(0))
    check(answers == (429, 429), f"with the front full, room/all and room/address answered "
          f"{answers} to an address at its bound, not 429 twice")
    check(fill.busy() == fill.total, "asking for room changed the nodes in use")


def room_at_once(fill, times=3):
    """A call made the moment another ends is let in and gets a visit."""
    for _ in range(times):
        source = fill.end_one()
        sock = fill.call(source)
        if sock is None:
            continue
        check(answered(sock), "a call let in as another ended got nothing from the board")
        check.wait("a call let in as another ended got no node",
                   lambda: fill.busy() == fill.total, 10)


def every_node_busy(fill):
    """The nodes held elsewhere: a call let in is told so and hung up, and
    its place is free again."""
    held = []
    try:
        # The free node, then the node of a call that ends, held as a
        # visit of another front holds it.
        source = fill.end_one()
        check.wait("the node of an ended call stayed busy",
                   lambda: fill.busy() == fill.total - 1, 10)
        for node in fill.nodes:
            if not fill.front.node_busy(node):
                fd = os.open(fill.front.node_lock(node), os.O_RDWR | os.O_CREAT, 0o660)
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                held.append(fd)
        sock = fill.call(source)
        if sock is not None:
            fill.calls.pop()
            data, hung_up = read_for(sock, 10)
            sock.close()
            check(BUSY in data, f"a call that found every node busy was sent {data[-200:]!r}")
            check(hung_up, "a call that found every node busy was not hung up within 10 s")
    finally:
        for fd in held:
            os.close(fd)
    sock = fill.call(source)
    if sock is not None:
        check(answered(sock), "a call after the busy one got nothing from the board")
        check.wait("a call after the busy one got no node", lambda: fill.busy() == fill.total, 10)


def settled(front, before):
    """Waits for the front's processes to be what they were; its memory by
    program then."""
    check.wait("the front's processes did not come back after its calls ended",
               lambda: front_probe.memory(front.roots)[2] == before[2] and
               front_probe.memory(front.roots)[1] == 0, 10)
    time.sleep(0.5)
    return front_probe.memory_by_name(front.roots)


def main():
    missing = missing_engine()
    if missing:
        print(f"SKIPPED: {missing} is not installed, so the web front cannot run here")
        return 77
    total, per_address = bounds()
    if not total or not per_address:
        return 1
    # Anonymous memory: the PSS of the front's processes moves as other
    # programs sharing nginx's or websocketd's pages start and end.
    front_probe.FIELD = "Anonymous"

    with PlayWeb(sys.argv[1], check, NODES=f"1-{total + 1}") as front:
        if not front.started():
            return 1
        running_bounds(front, total)
        before = front_probe.memory(front.roots)
        before_by_name = front_probe.memory_by_name(front.roots)
        fill = Filling(front, total, per_address)
        answers = room(fill, fill.source(0))
        check(answers == (200, 200), f"with no call in, room/all and room/address answered "
              f"{answers}, not 200")

        # Filled three times: what websocketd keeps stays within what its
        # calls at once hold.
        figures = []
        for filling in range(3):
            start = time.monotonic()
            fill.fill()
            took = time.monotonic() - start
            full = front_probe.memory_by_name(front.roots)
            if filling == 0:
                print(f"{len(fill.calls)} calls in after {took:.1f} s, the front's processes "
                      f"{before[2]} before, {front_probe.memory(front.roots)[2]} with them")
                refused_next(fill)
                room_at_once(fill)
                every_node_busy(fill)
            fill.end_all()
            check.wait("nodes stayed busy after every call ended", lambda: fill.busy() == 0, 10)
            figures.append((full, settled(front, before)))
        print("anonymous memory in KiB, before and with / after each filling: " + "; ".join(
            f"{name} {kib}" + "".join(f", {full.get(name, 0)} / {after.get(name, 0)}"
                                      for full, after in figures)
            for name, kib in sorted(before_by_name.items())))
        last = figures[-1][1]
        for name, kib in before_by_name.items():
            if name == "websocketd":
                bound = kib + 2 * total * WEBSOCKETD_CALL_KIB + 16 * 1024
                check(last.get(name, 0) < bound, f"websocketd holds {last.get(name, 0)} KiB "
                      f"after three fillings, over {bound} KiB")
            else:
                check(last.get(name, 0) - kib < 2 * 1024, f"{name} grew from {kib} KiB to "
                      f"{last.get(name, 0)} KiB over three fillings")
    if check.failures == 0:
        print("PASSED: the web front filled")
    return 0 if check.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
