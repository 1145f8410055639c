#!/usr/bin/env python3
"""Start to first full frame and peak resident memory of skvset against dialog --checklist.

Each program starts in a pseudo-terminal of 80x24, rounds alternating between the two. The
first frame is done at the last byte of the first burst of output (a burst ends after QUIET
seconds without a byte; both programs then wait for a key). Peak memory is the process's own
VmHWM, read while it waits after its first frame: exec starts a fresh address space, so no page
of the parent that forked it counts. Prints the medians and their ratios skvset/dialog.

usage: first_frame.py SKVSET ROUNDS
"""
import fcntl
import os
import select
import signal
import statistics
import struct
import shutil
import sys
import tempfile
import termios
import time

QUIET = 0.25
LIMIT = 10.0  # seconds a program may take before its first frame counts as missing

# The 17 symbologies, as the Read codes page shows them.
SYMBOLOGIES = [
    "Code39", "NW-7", "WPC Addon", "WPC", "UPC-E Addon", "UPC-E", "IDF", "ITF", "Code93",
    "Code128", "MSI", "IATA", "GS1 DataBar Omnidirectional", "GS1 DataBar Limited",
    "GS1 DataBar Expanded", "GS1 DataBar Stacked", "GS1 DataBar Exp Stacked",
]


def dialog_command():
    items = []
    for number, name in enumerate(SYMBOLOGIES, 1):
        items += [str(number), name, "on"]
    # Height, width and list height 0: dialog fits the box to the terminal.
    return [shutil.which("dialog"), "--checklist", "読取ｺｰﾄﾞ", "0", "0", "0"] + items


def first_frame(argv, env, expect):
    """(seconds to the end of the first frame, VmHWM in KiB) of one start."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    # posix_spawn (vfork and exec) rather than a fork of this interpreter, whose cost would
    # dilute both sides alike; a session of its own, the terminal on the three standard streams.
    start = time.monotonic()
    pid = os.posix_spawn(argv[0], argv, env, setsid=True,
                         file_actions=[(os.POSIX_SPAWN_DUP2, slave, fd) for fd in (0, 1, 2)])
    os.close(slave)
    output = b""
    last = None
    try:
        while True:
            timeout = QUIET if last is not None else max(0.0, start + LIMIT - time.monotonic())
            ready, _, _ = select.select([master], [], [], timeout)
            if not ready:
                break
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break
            if not chunk:
                break
            last = time.monotonic()
            output += chunk
        with open(f"/proc/{pid}/status") as status:
            hwm = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
    finally:
        os.kill(pid, signal.SIGINT)  # as Ctrl-C: both end at once, saving nothing
        deadline = time.monotonic() + 5
        while os.waitpid(pid, os.WNOHANG) == (0, 0):
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                break
            time.sleep(0.005)
        os.close(master)
    if last is None or expect.encode() not in output:
        sys.exit(f"first_frame.py: {argv[0]} showed no frame with {expect!r}")
    return last - start, hwm


def main():
    skvset, rounds = sys.argv[1], int(sys.argv[2])
    home = tempfile.mkdtemp(prefix="skv-bench-home.")
    runtime = tempfile.mkdtemp(prefix="skv-bench-run.")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               SKVREAD_HOME=home, XDG_RUNTIME_DIR=runtime, SKV_FRONTEND="terminal")
    sides = {"skvset": ([os.path.abspath(skvset)], "GS1 DataBar Exp Stacked"),
             "dialog": (dialog_command(), "Cancel")}
    results = {name: ([], []) for name in sides}
    for _ in range(rounds):
        for name, (argv, expect) in sides.items():
            seconds, hwm = first_frame(argv, env, expect)
            results[name][0].append(seconds)
            results[name][1].append(hwm)
    medians = {name: (statistics.median(t), statistics.median(m))
               for name, (t, m) in results.items()}
    for name, (seconds, hwm) in medians.items():
        print(f"{name}: first frame {seconds * 1000:.1f} ms, peak memory {hwm / 1024:.1f} MiB "
              f"(medians of {rounds})")
    ours, peer = medians["skvset"], medians["dialog"]
    print(f"first frame: {ours[0] / peer[0]:.2f}x dialog --checklist")
    print(f"peak memory: {ours[1] / peer[1]:.2f}x dialog --checklist")


if __name__ == "__main__":
    main()
