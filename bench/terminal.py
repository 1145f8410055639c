#!/usr/bin/env python3
"""skvset in a terminal against dialog --checklist and whiptail --checklist, in one run.

Each program starts in a pseudo-terminal, the three in turn in every round, at 80x24 and at
400x120. The peers show the 17 symbologies as a check list. Per start:

- first frame: from the spawn to the last byte of the first burst of output (a burst ends after
  QUIET seconds without a byte; every program then waits for a key);
- peak memory: the process's own VmHWM, read while it waits after its first frame (exec starts
  a fresh address space, so no page of the parent counts);
- per key, the sequence of KEYS sent REPEAT times (skvset: Tab, Space, PgDn, PgUp; the peers:
  Down, Space, PgDn, PgUp), one key at a time: the time from its write into the pty to the
  last byte of its update (KEY_QUIET seconds without a byte end it), the bytes of that update,
  and the program's CPU time (the scheduler's own accounting, /proc/PID/schedstat) over all
  keys divided by their number;
- system calls before the first key is read: a separate start under strace -f at 80x24, killed
  once its first frame is out; the calls that returned are counted, the wait for the key not.

A figure of a round is ours over the peer's from the same round; the script prints min, median
and max of those ratios with the medians of the figures, and each figure's goal.

usage: terminal.py SKVSET ROUNDS
"""
import fcntl
import os
import re
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

QUIET = 0.25
KEY_QUIET = 0.03
LIMIT = 10.0  # seconds a program may take before its first frame counts as missing
REPEAT = 3
SIZES = [(80, 24), (400, 120)]

# The 17 symbologies, as the Read codes page shows them.
SYMBOLOGIES = [
    "Code39", "NW-7", "WPC Addon", "WPC", "UPC-E Addon", "UPC-E", "IDF", "ITF", "Code93",
    "Code128", "MSI", "IATA", "GS1 DataBar Omnidirectional", "GS1 DataBar Limited",
    "GS1 DataBar Expanded", "GS1 DataBar Stacked", "GS1 DataBar Exp Stacked",
]

# Down as the keypad sends it once the peers' curses has switched it to application mode.
TAB, DOWN, SPACE, PGDN, PGUP = b"\t", b"\x1bOB", b" ", b"\x1b[6~", b"\x1b[5~"


def checklist(program):
    items = []
    for number, name in enumerate(SYMBOLOGIES, 1):
        items += [str(number), name, "on"]
    # Height, width and list height 0: the box is fitted to the terminal.
    return [shutil.which(program), "--checklist", "読取ｺｰﾄﾞ", "0", "0", "0"] + items


class Start:
    """One program in a pseudo-terminal of its own, up to its first frame."""

    def __init__(self, argv, env, size, expect):
        width, height = size
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))
        # posix_spawn (vfork and exec) rather than a fork of this interpreter, whose cost would
        # dilute every side alike; a session of its own, the terminal on the standard streams.
        start = time.monotonic()
        self.pid = os.posix_spawn(argv[0], argv, env, setsid=True,
                                  file_actions=[(os.POSIX_SPAWN_DUP2, slave, fd)
                                                for fd in (0, 1, 2)])
        os.close(slave)
        output, last = self.burst(QUIET, start + LIMIT)
        if last is None or expect.encode() not in output:
            self.close()
            sys.exit(f"terminal.py: {argv[0]} showed no frame with {expect!r}")
        self.first_frame = last - start

    def burst(self, quiet, deadline):
        """(bytes, time of the last one) until `quiet` seconds pass without a byte."""
        output, last = b"", None
        while True:
            timeout = quiet if last is not None else max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select([self.master], [], [], timeout)
            if not ready:
                return output, last
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return output, last
            if not chunk:
                return output, last
            last = time.monotonic()
            output += chunk

    def status(self, field):
        with open(f"/proc/{self.pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith(field + ":"))

    def cpu_ns(self):
        total = 0
        for task in os.listdir(f"/proc/{self.pid}/task"):
            with open(f"/proc/{self.pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total

    def key(self, data):
        """(seconds from the write to the end of the update, bytes of the update)."""
        sent = time.monotonic()
        os.write(self.master, data)
        output, last = self.burst(KEY_QUIET, sent + LIMIT)
        if last is None:
            self.close()
            sys.exit(f"terminal.py: no update after the key {data!r}")
        return last - sent, len(output)

    def close(self, sig=signal.SIGINT):
        os.kill(self.pid, sig)  # SIGINT as Ctrl-C: each ends at once, saving nothing
        deadline = time.monotonic() + 5
        while os.waitpid(self.pid, os.WNOHANG) == (0, 0):
            if time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                break
            time.sleep(0.002)
        os.close(self.master)


def measure(argv, env, size, expect, keys):
    start = Start(argv, env, size, expect)
    try:
        figures = {"first frame": start.first_frame, "peak memory": start.status("VmHWM") / 1024}
        cpu = start.cpu_ns()
        latencies, written = [], 0
        for _ in range(REPEAT):
            for data in keys:
                seconds, count = start.key(data)
                latencies.append(seconds)
                written += count
        figures["CPU per key"] = (start.cpu_ns() - cpu) / 1e3 / len(latencies)
        figures["key to update"] = statistics.median(latencies)
        figures["bytes per key"] = written / len(latencies)
        return figures
    finally:
        start.close()


RESULT = re.compile(r"^\d+ +\w+\(.*\) += (?!\?)")


def system_calls(argv, env, expect):
    """Calls returned before the wait for the first key, under strace -f, at 80x24."""
    with tempfile.NamedTemporaryFile(prefix="skv-strace.") as log:
        strace = [shutil.which("strace"), "-f", "-qq", "-o", log.name, "--"] + argv
        start = Start(strace, env, (80, 24), expect)
        # The program is strace's child: killed, it leaves strace to write its last line and end.
        with open(f"/proc/{start.pid}/task/{start.pid}/children") as children:
            traced = int(children.read().split()[0])
        os.kill(traced, signal.SIGKILL)
        start.close(signal.SIGCONT)
        with open(log.name) as lines:
            return sum(1 for line in lines if RESULT.match(line))


def spread(values):
    return f"{min(values):.2f}x / {statistics.median(values):.2f}x / {max(values):.2f}x"


def main():
    skvset, rounds = sys.argv[1], int(sys.argv[2])
    home = tempfile.mkdtemp(prefix="skv-bench-home.")
    runtime = tempfile.mkdtemp(prefix="skv-bench-run.")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               SKVREAD_HOME=home, XDG_RUNTIME_DIR=runtime, SKV_FRONTEND="terminal")
    peer_keys = [DOWN, SPACE, PGDN, PGUP]
    sides = {"skvset": ([os.path.abspath(skvset)], "GS1 DataBar Exp Stacked",
                        [TAB, SPACE, PGDN, PGUP]),
             "dialog": (checklist("dialog"), "Cancel", peer_keys),
             "whiptail": (checklist("whiptail"), "Cancel", peer_keys)}
    results = {(name, size): [] for name in sides for size in SIZES}
    for _ in range(rounds):
        for size in SIZES:
            for name, (argv, expect, keys) in sides.items():
                results[(name, size)].append(measure(argv, env, size, expect, keys))
    calls = {name: statistics.median(system_calls(argv, env, expect) for _ in range(3))
             for name, (argv, expect, _) in sides.items()}

    # (figure, size, unit, the goal as the highest ratio against each peer)
    rows = [
        ("first frame", (80, 24), "ms", {"dialog": 0.6, "whiptail": 0.6}),
        ("peak memory", (80, 24), "MiB", {"dialog": 0.9}),
        ("key to update", (80, 24), "ms", {"whiptail": 1.0}),
        ("CPU per key", (80, 24), "us", {"whiptail": 1.0}),
        ("bytes per key", (80, 24), "", {"whiptail": 1.0}),
        ("key to update", (400, 120), "ms", {"whiptail": 1.0}),
        ("peak memory", (400, 120), "MiB", {"dialog": 1.0}),
    ]
    scale = {"ms": 1000, "MiB": 1, "us": 1, "": 1}
    print(f"{rounds} rounds; ratios skvset/peer paired by round: min / median / max")
    for figure, size, unit, goals in rows:
        def median(name):
            return statistics.median(r[figure] for r in results[(name, size)])
        shown = ", ".join(f"{name} {median(name) * scale[unit]:.2f} {unit}".rstrip()
                          for name in sides)
        print(f"{figure}, {size[0]}x{size[1]}: {shown}")
        for peer in ("dialog", "whiptail"):
            ratios = [ours[figure] / theirs[figure] for ours, theirs in
                      zip(results[("skvset", size)], results[(peer, size)])]
            goal = goals.get(peer)
            verdict = ""
            if goal is not None:
                met = statistics.median(ratios) <= goal
                verdict = f"  goal <= {goal}x: {'met' if met else 'NOT MET'}"
            print(f"  against {peer}: {spread(ratios)}{verdict}")
    print("system calls before the first key is read, 80x24: "
          + ", ".join(f"{name} {count:.0f}" for name, count in calls.items()))
    met = calls["skvset"] <= calls["dialog"]
    print(f"  against dialog: {calls['skvset'] / calls['dialog']:.2f}x  goal <= 1.0x: "
          f"{'met' if met else 'NOT MET'}")
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(runtime, ignore_errors=True)


if __name__ == "__main__":
    main()
