#!/usr/bin/env python3
# relay_console.exe under Wine, with the real address lookup, on a LAN that
# the test makes in its network namespace (started by in_own_namespace.sh
# with loopback only; the LAN is that of lan_changes.py). The LAN comes after
# the start, changes, goes and comes back; each time the relay must follow
# within 5 s. Every wait is for a line of the relay or an answer on the
# address, with a deadline.
#   follows_network_wine.py <root> <relay_console.exe>
import os
import select
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from lan_changes import add_lan, new_lease, remove_lan  # noqa: E402

root, console = sys.argv[1], sys.argv[2]
FOLLOW_LIMIT = 5.0
HEARTBEAT = b'{"type":"HEARTBEAT","data":null}'
OK = b'{"code":0,"data":"OK"}'

relay = subprocess.Popen([os.path.join(root, "scripts/wine-run"), console, "--keys", "print"],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         cwd=os.path.dirname(console))
pending = b""
seen = []
failures = []


def fail(text):
    print("FAILED: " + text, flush=True)
    failures.append(text)


def read_line(limit):
    """The relay's next line, or None when `limit` seconds pass first."""
    global pending
    deadline = time.monotonic() + limit
    while b"\n" not in pending:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([relay.stdout], [], [], left)[0]:
            return None
        chunk = os.read(relay.stdout.fileno(), 4096)
        if not chunk:
            return None
        pending += chunk
    line, pending = pending.split(b"\n", 1)
    text = line.decode("utf-8", "replace").rstrip("\r")
    seen.append(text)
    print("relay> " + text, flush=True)
    return text


def line_starting(prefix, limit):
    deadline = time.monotonic() + limit
    while True:
        line = read_line(max(0.0, deadline - time.monotonic()))
        if line is None or line.startswith(prefix):
            return line


def answers(address):
    try:
        with socket.create_connection((address, 22222), timeout=1) as s:
            s.settimeout(2)
            s.sendall(HEARTBEAT)
            return s.recv(256) == OK
    except OSError:
        return False


def seconds_until_served(address, since):
    deadline = since + FOLLOW_LIMIT + 1
    while time.monotonic() < deadline:
        if answers(address):
            return time.monotonic() - since
        time.sleep(0.1)  # nothing listens yet: the next attempt of the poll
    return None


def expect_served(what, address, since, line):
    took = seconds_until_served(address, since)
    if took is None or took > FOLLOW_LIMIT:
        fail("%s: %s was not served within %.0f s" % (what, address, FOLLOW_LIMIT))
        return None
    got = line_starting("relay: running", FOLLOW_LIMIT)
    if got != line:
        fail("%s: the relay said %r, not %r" % (what, got, line))
    return took


try:
    # Loopback only, as at a login before the network is up (Wine's first
    # start of a prefix takes a while).
    first = line_starting("relay:", 180)
    if first != "relay: stopped, no address":
        fail("the first state is %r" % first)
    if answers("127.0.0.1"):
        fail("the relay serves on loopback")

    figures = {}
    since = time.monotonic()
    add_lan("10.77.0.2")
    figures["LAN appears"] = expect_served("LAN appears", "10.77.0.2", since, "relay: running on 10.77.0.2:22222")

    since = time.monotonic()
    new_lease("10.77.0.9")
    figures["new lease"] = expect_served("new lease", "10.77.0.9", since, "relay: running on 10.77.0.9:22222")

    since = time.monotonic()
    remove_lan()
    gone = line_starting("relay: stopped", FOLLOW_LIMIT)
    if gone != "relay: stopped, no address":
        fail("LAN gone: the relay said %r" % gone)
    figures["LAN gone to stopped"] = time.monotonic() - since

    since = time.monotonic()
    add_lan("10.77.0.2")
    figures["LAN back"] = expect_served("LAN back", "10.77.0.2", since, "relay: running on 10.77.0.2:22222")

    for line in seen:
        if "running on 127." in line:
            fail("the relay ran on loopback: " + line)
    print("from the change to serving under Wine: " +
          ", ".join("%s %s" % (k, "%.2f s" % v if v is not None else "never") for k, v in figures.items()),
          flush=True)

    relay.stdin.close()
    if line_starting("relay: exited", 30) != "relay: exited":
        fail("relay_console did not exit at the end of its input")
finally:
    if relay.poll() is None:
        relay.kill()
    relay.wait()

sys.exit(1 if failures else 0)
