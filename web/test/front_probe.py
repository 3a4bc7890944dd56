"""Callers that try the web front's bounds, and what they cost it.

A raw WebSocket caller over TCP (no library: the probe must be able to stop
reading, or to stop half way through its handshake), and the memory of a
front's processes from /proc. Used by front_limits_test.py and by
front_compare.py, which sets the engines side by side.
"""

import base64
import os
import random
import re
import socket
import subprocess
import time

# The keys a typist sends once in, every 0.2 s: the counter's list of
# patients and a key for each of its pages, over and over: some 1.6 KB a key.
ENTRY_KEYS = [b"x", b"e"]
TYPING_KEYS = [b"l", b" "]
MODULE_NAMES = ("wmbls", "wmbls-launch")


class Refused(Exception):
    """The front answered the handshake with something else than 101."""


def free_port():
    """A port on 127.0.0.1 that nobody listens on, by the rule of the shell
    tests' free_port (tests/free_port.sh): the first free one from a start
    drawn at random from 20000 to 29999, below the range the kernel hands
    out."""
    port = random.randrange(20000, 30000)
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), 0.5).close()
        except OSError:
            return port
        port += 1


def listening(port):
    """Whether something takes connections on 127.0.0.1 `port`."""
    try:
        socket.create_connection(("127.0.0.1", port), 0.5).close()
        return True
    except OSError:
        return False


def connect(port, source="127.0.0.1", receive_buffer=None):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if receive_buffer:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    sock.bind((source, 0))
    sock.settimeout(10)
    sock.connect(("127.0.0.1", port))
    return sock


def handshake_head(port, path="/line"):
    key = base64.b64encode(os.urandom(16)).decode()
    return (f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            "Upgrade: websocket\r\nConnection: Upgrade\r\n"
            f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n"
            "Origin: http://127.0.0.1\r\n\r\n").encode()


def open_call(port, path="/line", source="127.0.0.1", receive_buffer=None):
    """A WebSocket call, its handshake read up to the end of the answer's
    head and not a byte further. Raises Refused with the status line."""
    sock = connect(port, source, receive_buffer)
    sock.sendall(handshake_head(port, path))
    head = b""
    while not head.endswith(b"\r\n\r\n"):
        byte = sock.recv(1)
        if not byte:
            break
        head += byte
    status = head.split(b"\r\n", 1)[0].decode(errors="replace")
    if " 101 " not in status + " ":
        sock.close()
        raise Refused(status or "no answer")
    return sock


def frame(payload):
    """A caller's binary frame, masked as a browser's are."""
    mask = os.urandom(4)
    masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    assert len(payload) < 126
    return bytes([0x82, 0x80 | len(payload)]) + mask + masked


def closed(sock):
    """Whether the front has closed the connection (what it sent before is
    read away first)."""
    sock.setblocking(False)
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                return True
    except BlockingIOError:
        return False
    except OSError:
        return True
    finally:
        sock.setblocking(True)


def still_open(sock):
    """Whether the peer has neither closed nor reset the connection, without
    reading what waits (a caller who never reads)."""
    sock.setblocking(False)
    try:
        return sock.recv(1, socket.MSG_PEEK) != b""
    except BlockingIOError:
        return True
    except OSError:
        return False
    finally:
        sock.setblocking(True)


def send_key(sock, key):
    """Sends a key; False when the front has cut the line."""
    try:
        sock.settimeout(1)
        sock.sendall(frame(key))
        return True
    except socket.timeout:
        # The front has stopped reading keys too: the line is full, not cut.
        return True
    except OSError:
        return False


# ---------------------------------------------------------------------------
# Memory from /proc.

def children(pid):
    found = []
    for task in os.listdir(f"/proc/{pid}/task") if os.path.exists(f"/proc/{pid}/task") else []:
        try:
            with open(f"/proc/{pid}/task/{task}/children") as f:
                found += [int(p) for p in f.read().split()]
        except OSError:
            pass
    return found


def tree(roots):
    seen = []
    todo = list(roots)
    while todo:
        pid = todo.pop()
        if pid in seen or not os.path.exists(f"/proc/{pid}"):
            continue
        seen.append(pid)
        todo += children(pid)
    return seen


def name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


# What memory() counts of each process: "Pss" (its share of every page it
# maps, the figures of the guide) or "Anonymous" (the pages only processes
# write, buffers among them, whole), which does not move as other
# processes sharing the same programs' pages start and end.
FIELD = "Pss"


def memory_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith(FIELD + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def memory(roots):
    """(KiB of the front's own processes, KiB of the launchers and modules,
    how many front processes) under the given process ids."""
    front = module = count = 0
    for pid in tree(roots):
        if name(pid) in MODULE_NAMES:
            module += memory_kib(pid)
        else:
            front += memory_kib(pid)
            count += 1
    return front, module, count


def memory_by_name(roots):
    """KiB of each of the front's own programs under the given process ids,
    by program name (the launchers and modules apart)."""
    kib = {}
    for pid in tree(roots):
        if name(pid) not in MODULE_NAMES:
            kib[name(pid)] = kib.get(name(pid), 0) + memory_kib(pid)
    return kib


def socket_kib(ports, inner_ports=()):
    """KiB the kernel holds in the front's TCP sockets: those on its ports
    (the accepted ends) and those it opened to its inner ports (received
    and queued for sending)."""
    try:
        out = subprocess.run(["ss", "-tmnH"], capture_output=True, text=True).stdout
    except OSError:
        return 0
    total = 0
    counted = False
    for line in out.splitlines():
        if line.startswith((" ", "\t")):
            if counted:
                fields = dict(re.findall(r"([a-z]+)(\d+)", line.split("(", 1)[-1]))
                total += int(fields.get("r", 0)) + int(fields.get("w", 0))
            continue
        parts = line.split()
        local, peer = parts[3].rsplit(":", 1)[-1], parts[4].rsplit(":", 1)[-1]
        counted = int(local) in ports or int(peer) in inner_ports
    return total // 1024

def typist(port, roots, seconds, path="/line", on_sample=None, sample_every=5.0,
           ports=(), inner_ports=()):
    """A caller who types a key every 0.2 s and never reads. Returns the
    samples (seconds, front KiB, module KiB, KiB in the front's sockets on
    `ports` and `inner_ports`) and the second the front cut the line (None
    when it did not within `seconds`)."""
    before = memory(roots)
    sock = open_call(port, path, receive_buffer=4096)
    start = time.monotonic()
    samples = []
    keys = ENTRY_KEYS + TYPING_KEYS * 100000
    cut = None
    next_sample = 0.0
    i = 0
    while time.monotonic() - start < seconds:
        now = time.monotonic() - start
        if now >= next_sample:
            front, module, _ = memory(roots)
            sample = (round(now, 1), front - before[0], module - before[1],
                      socket_kib(ports, inner_ports))
            samples.append(sample)
            if on_sample:
                on_sample(sample)
            next_sample += sample_every
        if not still_open(sock) or not send_key(sock, keys[i]):
            cut = round(time.monotonic() - start, 1)
            break
        i += 1
        time.sleep(0.2)
    sock.close()
    return samples, cut


def half_open(port, roots, count=300, wait=10.0, path="/line"):
    """`count` callers who send half a handshake and nothing more. Returns
    the front's KiB and process count before, with them all open, and
    `wait` s later; how many the front had closed by then; and the seconds
    the last took to be closed (None if some were still open)."""
    before = memory(roots)
    half = handshake_head(port, path)[:40]
    socks = []
    for _ in range(count):
        sock = connect(port)
        sock.sendall(half)
        socks.append(sock)
    start = time.monotonic()
    time.sleep(0.5)
    during = memory(roots)
    last_closed = None
    open_ones = list(socks)
    while open_ones and time.monotonic() - start < wait:
        open_ones = [s for s in open_ones if not closed(s)]
        if not open_ones:
            last_closed = round(time.monotonic() - start, 1)
            break
        time.sleep(0.1)
    time.sleep(0.5)
    after = memory(roots)
    for sock in socks:
        sock.close()
    return {"before": before, "during": during, "after": after,
            "closed": count - len(open_ones), "last_closed": last_closed}
