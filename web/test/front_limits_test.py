#!/usr/bin/env python3
"""The web front's bounds, through `make play-web`'s own engines.

- A caller who types a key every 0.2 s and never reads: the front's memory
  stays within a few MB, and the call is cut off once the line has taken no
  byte for the stall time (WEB_STALL_SECONDS, shortened here to STALL; the
  default of two minutes is what the shipped configuration and units say),
  its visit ended and its node freed.
- 300 half-sent handshakes: every one closed within 10 s, and the front's
  memory and processes back to what they were.
- Three calls at once from one address; a fourth is refused, one from
  another address is not.

(front_fill_test.py fills the calls at once in all.)

Usage: front_limits_test.py <build directory>. Exit 0 when every check
held, 77 when an engine is missing.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import front_probe  # noqa: E402
from play_web import SOURCE, Checks, PlayWeb, missing_engine  # noqa: E402

STALL = 6
check = Checks()


def defaults():
    """The stall time when nothing shortens it: two minutes at the door and
    at the relay, in the package and in make play-web."""
    with open(os.path.join(SOURCE, "sysop", "wmbls-web-nginx.conf")) as f:
        door = f.read()
    check(re.search(r"^\s*send_timeout 120s;", door, re.M) is not None,
          "the shipped nginx configuration does not cut a caller off after 120 s")
    check(re.search(r"^\s*client_header_timeout [1-9]s;", door, re.M) is not None,
          "the shipped nginx configuration gives a handshake more than 9 s")
    with open(os.path.join(SOURCE, "sysop", "wmbls-web@.service")) as f:
        relay = f.read()
    check("setsockopt-int=6:18:120000 " in relay,
          "the shipped relay does not cut a line that takes no byte for 120 s")
    with open(os.path.join(SOURCE, "tools", "play.sh")) as f:
        play = f.read()
    check("stall=${WEB_STALL_SECONDS:-120}" in play,
          "make play-web does not stall callers for 120 s by default")


def main():
    missing = missing_engine()
    if missing:
        print(f"SKIPPED: {missing} is not installed, so the web front cannot run here")
        return 77
    defaults()
    # The front's growth in anonymous memory: on a busy machine the PSS of
    # its processes rises whenever another program sharing nginx's or
    # websocketd's pages ends.
    front_probe.FIELD = "Anonymous"

    with PlayWeb(sys.argv[1], check, WEB_STALL_SECONDS=STALL) as front:
        if not front.started():
            return 1
        web_port, board_port, roots = front.web_port, front.board_port, front.roots

        # The typist.
        inner = (board_port, board_port + 1)
        samples, cut = front_probe.typist(web_port, roots, STALL + 90,
                                          ports=(web_port,) + inner, inner_ports=inner)
        # The front's processes and what the kernel holds in its sockets.
        grown = max(s[1] + s[3] for s in samples)
        print(f"typist: front grew by at most {grown / 1024:.1f} MiB, its sockets holding "
              f"{max(s[3] for s in samples) / 1024:.1f} MiB (module "
              f"{max(s[2] for s in samples) / 1024:.1f} MiB), cut at {cut} s")
        check(grown < 8 * 1024, f"a caller who never reads grew the front by {grown} KiB")
        check(cut is not None, f"a caller who never reads was not cut off in {STALL + 90} s")
        check(cut is None or cut >= STALL, f"the caller was cut off after {cut} s, before "
              f"the stall time of {STALL} s")
        check.wait("the node of the cut-off call stayed busy", lambda: not front.node_busy(1), 10)

        # The half-open handshakes.
        time.sleep(1)
        half = front_probe.half_open(web_port, roots, 300, wait=12)
        print(f"300 half-open: front {half['before'][0] / 1024:.1f} MiB before, "
              f"{half['during'][0] / 1024:.1f} with, {half['after'][0] / 1024:.1f} after; "
              f"{half['closed']} closed, the last after {half['last_closed']} s")
        check(half["closed"] == 300 and half["last_closed"] is not None and
              half["last_closed"] <= 10, "not every half-open handshake was closed within 10 s")
        check(half["after"][0] - half["before"][0] < 2 * 1024,
              "the front's memory did not come back after the half-open handshakes")
        check(half["after"][2] == half["before"][2],
              "the front's processes did not come back after the half-open handshakes")

        # Three calls at once from one address.
        calls = [front_probe.open_call(web_port) for _ in range(3)]
        try:
            front_probe.open_call(web_port).close()
            check(False, "a fourth call at once from one address was let in")
        except front_probe.Refused as refused:
            check(" 429 " in str(refused) + " ", f"the fourth call was answered {refused}")
        try:
            front_probe.open_call(web_port, source="127.0.0.2").close()
        except front_probe.Refused as refused:
            check(False, f"a call from another address was refused: {refused}")
        for call in calls:
            call.close()
    if check.failures == 0:
        print("PASSED: the web front's bounds")
    return 0 if check.failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
