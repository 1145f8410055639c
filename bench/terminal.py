#!/usr/bin/python3
"""skvset in a terminal against the floor of the work and two peers, in one run.

Each program starts in a pseudo-terminal at 80x24, the four in turn in every round (the order
turned by one each round): skvset; the floor program (bench/floor.c), which links what skvset
links, sets the terminal up and writes skvset's own bytes back, captured from skvset in this
run; and dialog --checklist and whiptail --checklist with the 17 symbologies as items. Per start:

- first frame: from the spawn to the last byte of the first burst of output (a burst ends after
  QUIET seconds without a byte; every program then waits for a key);
- peak memory: the process's own VmHWM, read while it waits after its first frame;
- per key, KEYS sent REPEAT times, one at a time, by kind (a move: Tab, the peers' Down; Space
  on a check box; a page change: PgDn and PgUp): the time from its write into the pty to the
  last byte of its update (KEY_QUIET seconds without a byte end it) and the program's CPU time
  for it (the scheduler's own accounting, /proc/PID/schedstat);
- system calls before the first key is read: separate starts under strace -f, each killed once
  its first frame is out; the calls that returned are counted, the wait for the key not.

Bytes come from one start of each program at 80x24 and at 400x120, and skvset's are held to the
ideal bytes (bench/ideal.py) of the same screens, once pyte's screen from skvset's bytes has
been checked against the README's captures. The instructions of a Space on a check box are
counted under callgrind: a start with Space pressed SPACES times after the move, less one
without. A figure of a round is skvset's over the other program's from the same round; each row
gives the median with the smallest and largest of those ratios, and its goal.

usage: terminal.py SKVSET FLOOR README ROUNDS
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

import ideal
import table

QUIET = 0.25
KEY_QUIET = 0.03
LIMIT = 10.0  # seconds a program may take before its first frame counts as missing
REPEAT = 3
SIZE, LARGE = (80, 24), (400, 120)
TERM = "xterm-256color"
SPACES = 4  # an even number: the box ends as it started
SLOW = 30.0  # callgrind's limit and
SLOW_QUIET = 1.0  # its quiet time: a program under it runs some fifty times slower

# The 17 symbologies, as the Read codes page shows them.
SYMBOLOGIES = [
    "Code39", "NW-7", "WPC Addon", "WPC", "UPC-E Addon", "UPC-E", "IDF", "ITF", "Code93",
    "Code128", "MSI", "IATA", "GS1 DataBar Omnidirectional", "GS1 DataBar Limited",
    "GS1 DataBar Expanded", "GS1 DataBar Stacked", "GS1 DataBar Exp Stacked",
]

# Down as the keypad sends it once the peers' curses has switched it to application mode.
TAB, DOWN, SPACE, PGDN, PGUP = b"\t", b"\x1bOB", b" ", b"\x1b[6~", b"\x1b[5~"
KINDS = {TAB: "a move", DOWN: "a move", SPACE: "Space", PGDN: "a page change",
         PGUP: "a page change"}
KIND_NAMES = ["a move", "Space", "a page change"]
PEERS = ["dialog", "whiptail"]
# The README's captures that skvset's screens are checked against: the first frame, and the
# screen after each key up to the first page change.
FIRST_PAGE, NEXT_PAGE = "読取ｺｰﾄﾞ", "ｺｰﾄﾞｵﾌﾟｼｮﾝ"


def checklist(program):
    items = []
    for number, name in enumerate(SYMBOLOGIES, 1):
        items += [str(number), name, "on"]
    # Height, width and list height 0: the box is fitted to the terminal.
    return [shutil.which(program), "--checklist", "読取ｺｰﾄﾞ", "0", "0", "0"] + items


class Start:
    """One program in a pseudo-terminal of its own, up to its first frame."""

    def __init__(self, argv, env, size, expect, quiet=QUIET, limit=LIMIT):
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
        self.output, last = self.burst(quiet, start + limit)
        if last is None or expect.encode() not in self.output:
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

    def key(self, data, quiet=KEY_QUIET, limit=LIMIT):
        """(seconds from the write to the end of the update, the update's bytes)."""
        sent = time.monotonic()
        os.write(self.master, data)
        output, last = self.burst(quiet, sent + limit)
        if last is None:
            self.close()
            sys.exit(f"terminal.py: no update after the key {data!r}")
        return last - sent, output

    def close(self, sig=signal.SIGINT, limit=5.0):
        os.kill(self.pid, sig)  # SIGINT as Ctrl-C: each ends at once, saving nothing
        deadline = time.monotonic() + limit
        while os.waitpid(self.pid, os.WNOHANG) == (0, 0):
            if time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                break
            time.sleep(0.002)
        os.close(self.master)


class Side:
    """A program as the rounds start it: its command, environment, first words and keys."""

    def __init__(self, argv, env, expect, keys):
        self.argv, self.env, self.expect, self.keys = argv, env, expect, keys


def measure(side, size=SIZE):
    """The figures of one start, and its bytes: the first frame's and each update's."""
    start = Start(side.argv, side.env, size, side.expect)
    try:
        figures = {"first frame": start.first_frame * 1e3,
                   "peak memory": start.status("VmHWM") / 1024}
        by_kind = {kind: {"latency": [], "cpu": []} for kind in KIND_NAMES}
        updates = []
        for _ in range(REPEAT):
            for data in side.keys:
                cpu = start.cpu_ns()
                seconds, update = start.key(data)
                by_kind[KINDS[data]]["cpu"].append((start.cpu_ns() - cpu) / 1e3)
                by_kind[KINDS[data]]["latency"].append(seconds * 1e3)
                updates.append(update)
        for kind, lists in by_kind.items():
            figures[f"latency {kind}"] = statistics.median(lists["latency"])
            figures[f"cpu {kind}"] = statistics.fmean(lists["cpu"])
        return figures, start.output, updates
    finally:
        start.close()


RESULT = re.compile(r"^\d+ +\w+\(.*\) += (?!\?)")


def system_calls(side):
    """Calls returned before the wait for the first key, under strace -f, at 80x24."""
    with tempfile.NamedTemporaryFile(prefix="skv-strace.") as log:
        strace = [shutil.which("strace"), "-f", "-qq", "-o", log.name, "--"] + side.argv
        start = Start(strace, side.env, SIZE, side.expect)
        # The program is strace's child: killed, it leaves strace to write its last line and end.
        with open(f"/proc/{start.pid}/task/{start.pid}/children") as children:
            traced = int(children.read().split()[0])
        os.kill(traced, signal.SIGKILL)
        start.close(signal.SIGCONT)
        with open(log.name) as lines:
            return sum(1 for line in lines if RESULT.match(line))


def instructions(side, spaces):
    """Instructions of a start, the move and `spaces` Spaces, and its end, under callgrind."""
    with tempfile.TemporaryDirectory(prefix="skv-callgrind.") as work:
        out = os.path.join(work, "callgrind.out")
        command = [shutil.which("valgrind"), "-q", "--tool=callgrind",
                   f"--callgrind-out-file={out}", "--"] + side.argv
        start = Start(command, side.env, SIZE, side.expect, SLOW_QUIET, SLOW)
        for data in [side.keys[0]] + [SPACE] * spaces:
            start.key(data, SLOW_QUIET, SLOW)
        start.close(limit=SLOW)
        with open(out) as f:
            found = re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M)
        if found is None:
            sys.exit(f"terminal.py: callgrind counted nothing for {side.argv[0]}")
        return int(found.group(1))


def key_budget(readme):
    """The instructions a Space on a check box may cost skvset, as bench/README.md gives them."""
    with open(readme) as f:
        found = re.search(r"key budget: ([0-9,]+) instructions", f.read())
    if not found:
        sys.exit(f"terminal.py: {readme} gives no \"key budget: N instructions\"")
    return int(found.group(1).replace(",", ""))


def space_instructions(side):
    return (instructions(side, SPACES) - instructions(side, 0)) / SPACES


def captures(readme):
    """The README's screens by their heading, as lists of rows."""
    with open(readme) as f:
        found = re.findall(r"^#### ([^\n]+)\n\n```text\n(.*?)```\n", f.read(), re.M | re.S)
    return {title: [row.rstrip() for row in block.splitlines()] for title, block in found}


def checked_model(first, updates, expected, updates_to_page_change=3):
    """skvset's screens as pyte makes them must be those of the README's captures: the first
    frame, and the screen after Tab, Space and PgDn."""
    screen, stream = ideal.model(*SIZE)
    stream.feed(first)
    shown = [(FIRST_PAGE, ideal.text(screen))]
    for data in updates[:updates_to_page_change]:
        stream.feed(data)
    shown.append((NEXT_PAGE, ideal.text(screen)))
    for title, rows in shown:
        want = expected.get(title)
        if want is None:
            return f"the README has no capture of {title}"
        if rows != want:
            wrong = next((n for n, (a, b) in enumerate(zip(rows, want)) if a != b),
                         min(len(rows), len(want)))
            return (f"pyte's screen of {title} differs from the README's capture in row {wrong}: "
                    f"{rows[wrong] if wrong < len(rows) else ''!r} against "
                    f"{want[wrong] if wrong < len(want) else ''!r}")
    return None


def floor_side(floor, env, first, updates):
    """The floor program, given skvset's bytes of this run to write back."""
    replay = {os.fsencode(name): os.fsencode(text) for name, text in env.items()}
    for number, data in enumerate([first] + updates):
        replay[f"SKV_FLOOR_{number}".encode()] = data
    return Side([floor], replay, "GS1 DataBar Exp Stacked", [TAB, SPACE, PGDN, PGUP])


def median(results, figure, unit):
    return f"{statistics.median(r[figure] for r in results):.2f} {unit}"


def timed_row(results, name, figure, unit, goals):
    """A row of a figure every round measures: each other program's median, and skvset's
    ratios against it round by round; `goals` maps a program to the highest ratio."""
    ours = results["skvset"]
    cells = {"skvset": median(ours, figure, unit)}
    verdicts = []
    for other, column in (("dialog", "dialog"), ("whiptail", "whiptail"),
                          ("floor", "floor or ideal")):
        theirs = results[other]
        ratios = table.paired([r[figure] for r in ours], [r[figure] for r in theirs])
        cells[column] = f"{median(theirs, figure, unit)}, {table.spread(ratios)}"
        if other in goals:
            verdicts.append(table.met(ratios, goals[other]))
    goal = ", ".join(f"<= {limit}x {other}" for other, limit in goals.items())
    table.add(name, cells, goal, all(verdicts) if verdicts else None)


def bytes_rows(term, sent, expected):
    """The rows of bytes: skvset's against the ideal of the same screens, the peers beside.
    Returns why there are none, when the model does not hold."""
    counts, failures = {}, []
    for size in (SIZE, LARGE):
        try:
            counts[size] = ideal.ideal_updates(term, *size, *sent["skvset", size])
        except ValueError as error:
            failures.append(f"{size[0]}x{size[1]}: {error}")
    problem = checked_model(*sent["skvset", SIZE], expected)
    if problem or failures:
        return failures + ([problem] if problem else [])
    for size, label in ((SIZE, "first frame"), (LARGE, "first frame at 400x120")):
        ours, best = counts[size][0]
        cells = {"skvset": str(ours)}
        cells.update({peer: str(len(sent[peer, size][0])) for peer in PEERS})
        cells["floor or ideal"] = f"ideal {best}, {ours / best:.2f}x"
        table.add(f"bytes, {label}", cells, "<= 1.1x ideal", ours <= 1.1 * best)
    keys = list(zip([TAB, SPACE, PGDN, PGUP] * REPEAT, counts[SIZE][1:]))
    for kind in KIND_NAMES:
        mine = [c for key, c in keys if KINDS[key] == kind]
        ratios = table.paired([s for s, _ in mine], [i for _, i in mine])
        cells = {"skvset": f"{statistics.fmean(s for s, _ in mine):.0f}"}
        for peer in PEERS:
            theirs = [len(u) for key, u in zip([DOWN, SPACE, PGDN, PGUP] * REPEAT,
                                               sent[peer, SIZE][1]) if KINDS[key] == kind]
            cells[peer] = f"{statistics.fmean(theirs):.0f}"
        cells["floor or ideal"] = (f"ideal {statistics.fmean(i for _, i in mine):.0f}, "
                                   f"{table.spread(ratios)}")
        table.add(f"bytes, {kind}", cells, "<= 1.1x ideal", max(ratios) <= 1.1)
    return []


def main():
    skvset, floor, readme, rounds = (os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
                                     sys.argv[3], int(sys.argv[4]))
    home = tempfile.mkdtemp(prefix="skv-bench-home.")
    runtime = tempfile.mkdtemp(prefix="skv-bench-run.")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, TERM=TERM, LANG="C.UTF-8", LC_ALL="C.UTF-8",
               SKVREAD_HOME=home, XDG_RUNTIME_DIR=runtime, SKV_FRONTEND="terminal")
    peer_keys = [DOWN, SPACE, PGDN, PGUP]
    sides = {"skvset": Side([skvset], env, "GS1 DataBar Exp Stacked", [TAB, SPACE, PGDN, PGUP]),
             "dialog": Side(checklist("dialog"), env, "Cancel", peer_keys),
             "whiptail": Side(checklist("whiptail"), env, "Cancel", peer_keys)}
    # Bytes: one start of each at both sizes; skvset's of 80x24 are what the floor writes back.
    sent = {}
    for name, side in sides.items():
        for size in (SIZE, LARGE):
            _, first, updates = measure(side, size)
            sent[name, size] = (first, updates)
    sides["floor"] = floor_side(floor, env, *sent["skvset", SIZE])

    results = {name: [] for name in sides}
    order = list(sides)
    for turn in range(rounds):
        for name in order[turn % len(order):] + order[:turn % len(order)]:
            results[name].append(measure(sides[name])[0])
    calls = {name: statistics.median(system_calls(side) for _ in range(3))
             for name, side in sides.items()}
    spaces = {name: space_instructions(sides[name]) for name in ("skvset", "dialog", "whiptail")}

    print(f"{rounds} rounds at {SIZE[0]}x{SIZE[1]}, TERM={TERM}; ratios skvset/other paired by "
          "round: median (min to max)")
    timed_row(results, "first frame (ms)", "first frame", "ms",
              {"floor": 1.1, "dialog": 0.5, "whiptail": 0.5})
    timed_row(results, "peak memory after the frame (MiB)", "peak memory", "MiB", {"floor": 1.1})
    cells = {name: f"{count:.0f}" for name, count in calls.items() if name != "floor"}
    ratio = calls["skvset"] / calls["floor"]
    cells["floor or ideal"] = f"{calls['floor']:.0f}, {ratio:.2f}x"
    for peer in PEERS:
        cells[peer] += f", {calls['skvset'] / calls[peer]:.2f}x"
    table.add("system calls before the first key", cells, "<= 1.2x floor", ratio <= 1.2)
    for kind in KIND_NAMES:
        timed_row(results, f"{kind}: latency (ms)", f"latency {kind}", "ms", {"floor": 1.2})
        timed_row(results, f"{kind}: CPU (us)", f"cpu {kind}", "us", {"whiptail": 0.8})
    cells = {name: f"{count:,.0f}" for name, count in spaces.items()}
    for peer in PEERS:
        cells[peer] += f", {spaces['skvset'] / spaces[peer]:.2f}x"
    table.add("Space on a check box: instructions (callgrind)", cells, "<= 1.0x whiptail",
              spaces["skvset"] <= spaces["whiptail"])
    model = bytes_rows(ideal.Terminal(TERM), sent, captures(readme))
    failures = ["no ideal bytes, the model does not hold: " + "; ".join(model)] if model else []
    budget = key_budget(os.path.join(os.path.dirname(os.path.abspath(__file__)), "README.md"))
    if spaces["skvset"] > budget:
        failures.append(f"a Space costs {spaces['skvset']:,.0f} instructions, over the key "
                        f"budget of {budget:,}")
    shutil.rmtree(home, ignore_errors=True)
    shutil.rmtree(runtime, ignore_errors=True)
    if failures:
        sys.exit("terminal.py: " + "; ".join(failures))


if __name__ == "__main__":
    main()
