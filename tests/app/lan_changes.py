#!/usr/bin/env python3
# The shop's LAN as a test changes it, inside the test's own network
# namespace (made by scripts/netns-run --loopback-only): a veth pair whose two
# ends are both in the namespace stands for the PC's adapter, kv0, with the
# default route through 10.77.0.1 on its other end.
#
# Run as a program, it runs a test program and carries out the changes the
# test asks for on its standard output, answering each on the test's
# standard input:
#   network: lan <address>     the LAN comes up with <address>
#   network: lease <address>   the LAN's address becomes <address>
#   network: gone              the LAN goes (the cable is pulled)
# answered "done" once the change is made (or "failed: <why>"). Every other
# line of the test is passed through. Exits with the test's status.
#   lan_changes.py <test program> [args...]
import os
import subprocess
import sys

ROUTER = "10.77.0.1"


def ip(*commands):
    for command in commands:
        subprocess.run(["ip"] + command.split(), check=True)


def add_lan(address):
    ip("link add kv0 type veth peer name kv0p", "addr add %s/24 dev kv0" % address, "link set kv0p up",
       "link set kv0 up", "route add default via %s dev kv0" % ROUTER)


def new_lease(address):
    ip("addr flush dev kv0", "addr add %s/24 dev kv0" % address, "route add default via %s dev kv0" % ROUTER)


def remove_lan():
    ip("link del kv0")


CHANGES = {"lan": add_lan, "lease": new_lease, "gone": remove_lan}


def carry_out(request):
    verb, *arguments = request.split()
    try:
        CHANGES[verb](*arguments)
        return "done"
    except (KeyError, TypeError, subprocess.CalledProcessError) as error:
        return "failed: %r" % error


def main():
    # The variable tells the test that its requests will be carried out.
    test = subprocess.Popen(sys.argv[1:], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1,
                            env=dict(os.environ, PLOVREN_LAN_CHANGES="1"))
    for line in test.stdout:
        print(line, end="", flush=True)
        if line.startswith("network: "):
            answer = carry_out(line[len("network: "):].strip())
            print("lan_changes: " + answer, flush=True)
            try:
                test.stdin.write(answer + "\n")
                test.stdin.flush()
            except BrokenPipeError:
                pass  # the test ended without waiting for it
    try:
        test.stdin.close()
    except BrokenPipeError:
        pass
    return test.wait()


if __name__ == "__main__":
    sys.exit(main())
