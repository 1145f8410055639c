#!/usr/bin/python3
"""Writes cmake/start_order.ld: the code a start runs up to its first frame, placed first.

The kernel maps a file's pages 64 KiB around each one a process touches, so code run at a start
that lies among code a start never runs keeps all of it resident. This script starts SKVSET
(release build) under callgrind in an 80x24 pseudo-terminal, as bench/terminal.py does, takes
every function of the program and of the driver library that ran before the first frame was out
(in a first start and in later ones), and writes a linker script that puts their sections before
the rest of the text. A function added later and not in the list only lies among the cold code:
run this again after large changes.

usage: start_order.py SKVSET
"""
import os
import re
import subprocess
import sys
import tempfile

import terminal

STARTS = 3
OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "start_order.ld")


def functions_run(profile):
    """The mangled names of the functions with a cost in `profile` (an alias lies in its
    function's section)."""
    with open(profile) as lines:
        return {re.sub(r"\.localalias$", "", line[3:].strip())
                for line in lines if line.startswith("fn=")}


def functions_defined(binaries):
    """The names of the functions the binaries define."""
    names = set()
    for binary in binaries:
        listing = subprocess.run(["nm", "--defined-only", binary], check=True,
                                 capture_output=True, text=True).stdout
        symbols = [line.split() for line in listing.splitlines()]
        names |= {fields[2] for fields in symbols if len(fields) == 3 and fields[1] in "tTwW"}
    return names


def main():
    skvset = sys.argv[1]
    home, runtime, out = tempfile.mkdtemp(), tempfile.mkdtemp(), tempfile.mkdtemp()
    env = dict(os.environ, TERM=terminal.TERM, LANG="C.UTF-8", LC_ALL="C.UTF-8",
               SKVREAD_HOME=home, XDG_RUNTIME_DIR=runtime, SKV_FRONTEND="terminal")
    names = set()
    # The first start makes the driver's files and the named objects; every later one finds them.
    for number in range(STARTS):
        profile = os.path.join(out, f"callgrind.out.{number}")
        argv = ["/usr/bin/valgrind", "--tool=callgrind", "--demangle=no", "--compress-strings=no",
                f"--callgrind-out-file={profile}", skvset]
        start = terminal.Start(argv, env, terminal.SIZE, "GS1 DataBar Exp Stacked",
                               terminal.SLOW_QUIET, terminal.SLOW)
        # The profile up to the frame, as the peak memory is read there: the quit's code is cold.
        subprocess.run(["callgrind_control", "--dump=frame", str(start.pid)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        start.close()
        names |= functions_run(profile + ".1")
    library = os.path.join(os.path.dirname(skvset), "..", "lib", "skvset", "driver",
                           "libskvread.so.2")
    names = sorted(names & functions_defined([skvset, library]))
    # A constructor or destructor runs as its complete-object name and lies in the section of
    # its base-object one.
    names += sorted({re.sub(r"([CD])1([EI])", r"\g<1>2\2", name) for name in names} - set(names))
    with open(OUTPUT, "w") as script:
        script.write("/* Written by bench/start_order.py: the code a start runs before its first"
                     " frame, first. */\nSECTIONS\n{\n  .text.start :\n  {\n")
        # main and the static constructors; atexit and pthread_atfork, from the C library's
        # static part, which has no section per function.
        script.write("    *(.text.startup .text.startup.*)\n    *libc_nonshared.a:*(.text)\n")
        script.writelines(f"    *(.text.{name})\n" for name in names)
        script.write("  }\n}\nINSERT BEFORE .text;\n")
    print(f"start_order.py: {len(names)} functions")


if __name__ == "__main__":
    main()
