#!/usr/bin/env python3
"""A paste of 32,767 digits into skvset's terminal, and SIGTERM in the middle of one.

skvset runs in a pseudo-terminal of 80x24 on the Scanner operation page. Each round pastes the
digits (written as fast as the terminal takes them) and then PgDn, and times from the first byte
to the next page on the screen: the PgDn is handled once every digit before it has been. The
paste is bracketed, as a terminal sends it once skvset has turned bracketed paste on, and once
more without the markers, as a terminal without the mode sends it. The peer is a paste of 7
digits, as many as the field shows, sent and timed the same way: what the length of a paste
costs beyond a page change and one frame of the field. Then SIGTERM is sent once a third of a
bracketed paste has been read, and timed to the process's end; the peer is SIGTERM to skvset
waiting idle on the same page. Rounds alternate between the sides; prints the medians and their
ratios.

usage: paste.py SKVSET ROUNDS
"""
import errno
import fcntl
import os
import re
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

import table

LIMIT = 120.0  # seconds any one wait may take
DIGITS = (b"1234567890" * 3277)[:32767]
PAGE_DOWN = b"\x1b[6~"
PASTE_START, PASTE_END = b"\x1b[200~", b"\x1b[201~"
TAB = b"\t"
FIRST_PAGE = "GS1 DataBar Exp Stacked"
NEXT_PAGE = "ﾃﾞｺｰﾀﾞ学習機能"  # on Scanner operation 2 only
FIELDS = "照合"  # on Scanner operation only
LISTS_BEFORE_THE_FIELD = 8
ESCAPES = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|[()][0-9A-Za-z]|[=>78M])")
# The pairs that bench/table.py shows, with their rows and goals (ratios paired round by round).
TABLE_ROWS = {
    "paste of 32,767 digits": ("a paste of 32,767 digits then PgDn, against 7 digits", 2.0),
}


class Tool:
    """skvset in a pseudo-terminal of its own."""

    def __init__(self, argv, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.pid = os.posix_spawn(argv[0], argv, env, setsid=True,
                                  file_actions=[(os.POSIX_SPAWN_DUP2, slave, fd)
                                                for fd in (0, 1, 2)])
        os.close(slave)
        os.set_blocking(self.master, False)
        self.ended = os.pidfd_open(self.pid)  # readable at the process's end
        self.screen = b""  # what it wrote since the last mark, escapes left out
        self.exited = False

    def bytes_read(self):
        with open(f"/proc/{self.pid}/io") as io:
            return next(int(line.split()[1]) for line in io if line.startswith("rchar:"))

    def pump(self, pending, until):
        """Writes `pending` as the terminal takes it and reads the output until `until()`;
        returns what was left unwritten."""
        deadline = time.monotonic() + LIMIT
        while not until():
            if time.monotonic() > deadline:
                sys.exit("paste.py: skvset did not get there in time")
            wanted = [self.master] if pending and not self.exited else []
            ready, writable, _ = select.select([self.master, self.ended], wanted, [], 0.05)
            if self.ended in ready and not self.exited:
                os.waitpid(self.pid, 0)
                self.exited = True
            if writable and pending:
                try:
                    pending = pending[os.write(self.master, pending[:4096]):]
                except OSError:  # full for now, or the terminal is gone
                    pass
            if self.master in ready:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError as error:
                    if error.errno != errno.EIO:
                        raise
                    chunk = b""
                self.screen += ESCAPES.sub(b"", chunk)
        return pending

    def shows(self, text):
        return lambda: text.encode() in self.screen

    def end(self):
        if not self.exited:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.master)
        os.close(self.ended)


def on_the_fields_page(argv, env):
    """skvset with the focus on the verify count field, its screen drawn."""
    tool = Tool(argv, env)
    tool.pump(b"", tool.shows(FIRST_PAGE))
    tool.pump(PAGE_DOWN * 2, tool.shows(FIELDS))
    # Tab draws no text: the field's focus is waited for by time.
    settled = time.monotonic() + 0.3
    tool.pump(TAB * LISTS_BEFORE_THE_FIELD, lambda: time.monotonic() > settled)
    tool.screen = b""
    return tool


def paste_seconds(argv, env, digits):
    tool = on_the_fields_page(argv, env)
    start = time.monotonic()
    tool.pump(digits + PAGE_DOWN, tool.shows(NEXT_PAGE))
    seconds = time.monotonic() - start
    tool.end()
    return seconds


def bracketed(text):
    return PASTE_START + text + PASTE_END


def sigterm_seconds(argv, env, pasting):
    tool = on_the_fields_page(argv, env)
    pending = bracketed(DIGITS)
    if pasting:
        read = tool.bytes_read()
        pending = tool.pump(pending, lambda: tool.bytes_read() >= read + len(DIGITS) // 3)
    start = time.monotonic()
    os.kill(tool.pid, signal.SIGTERM)
    tool.pump(pending if pasting else b"", lambda: tool.exited)
    seconds = time.monotonic() - start
    tool.end()
    return seconds


def main():
    skvset, rounds = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    home = tempfile.mkdtemp(prefix="skv-bench-home.")
    runtime = tempfile.mkdtemp(prefix="skv-bench-run.")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               SKVREAD_HOME=home, XDG_RUNTIME_DIR=runtime, SKV_FRONTEND="terminal")
    pairs = {
        "paste of 32,767 digits": (lambda: paste_seconds([skvset], env, bracketed(DIGITS)),
                                   lambda: paste_seconds([skvset], env, bracketed(DIGITS[:7])),
                                   "a paste of 7 digits"),
        "the same without the markers": (lambda: paste_seconds([skvset], env, DIGITS),
                                         lambda: paste_seconds([skvset], env, DIGITS[:7]),
                                         "7 digits without them"),
        "SIGTERM to exit": (lambda: sigterm_seconds([skvset], env, True),
                            lambda: sigterm_seconds([skvset], env, False),
                            "SIGTERM to an idle skvset"),
    }
    for name, (ours, peer, peer_name) in pairs.items():
        times = {"ours": [], "peer": []}
        for _ in range(rounds):
            times["ours"].append(ours())
            times["peer"].append(peer())
        o, p = statistics.median(times["ours"]), statistics.median(times["peer"])
        print(f"{name}: {o * 1000:.1f} ms, peer {p * 1000:.1f} ms (medians of {rounds}); "
              f"{o / p:.2f}x {peer_name}")
        if name in TABLE_ROWS:
            row, goal = TABLE_ROWS[name]
            ratios = table.paired(times["ours"], times["peer"])
            table.add(row, {"skvset": f"{o * 1000:.1f} ms",
                            "floor or ideal": f"{peer_name}: {p * 1000:.1f} ms, "
                                              f"{table.spread(ratios)}"},
                      f"<= {goal}x", table.met(ratios, goal))


if __name__ == "__main__":
    main()
