#!/usr/bin/env python3
"""Instructions of a scripted session of skvset from start to exit, under callgrind.

The figure is every instruction the session executes outside the C library: the program (with
the C++ runtime linked into it), the driver library, the terminal descriptions' library and the
dynamic loader. It repeats to the instruction: the session runs in a fresh state folder, with a
fixed environment, and in a PID namespace of its own where one can be made (the journal writes
the pid). The C library's share is printed beside it but left out: it changes by some hundred
instructions from run to run (the clock's digits in the journal, the random names of temporary
files). The figure is checked against the budget bench/README.md gives as "instruction budget: N".

usage: instructions.py SKVSET SCRIPT BENCH_README
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile


def self_cost_by_object(path):
    """Instructions executed in each object (self cost, calls not counted twice)."""
    names = {}

    def name(value):
        value = value.strip()
        if value.startswith("("):
            close = value.index(")")
            ident, rest = value[1:close], value[close + 1:].strip()
            if rest:
                names[ident] = rest
            return names.get(ident, ident)
        return value

    costs = collections.Counter()
    current = None
    call_cost_follows = False
    with open(path) as lines:
        for line in lines:
            if line.startswith("ob="):
                current = name(line[3:])
            elif line.startswith("cob="):
                name(line[4:])
            elif line.startswith("calls="):
                call_cost_follows = True
            elif line[:1] in "0123456789+-*":
                if call_cost_follows:  # the inclusive cost of a call, counted in its callee
                    call_cost_follows = False
                    continue
                fields = line.split()
                if len(fields) >= 2:
                    costs[current] += int(fields[1])
    return costs


def main():
    skvset, script, readme = (os.path.abspath(p) for p in sys.argv[1:4])
    with open(readme) as f:
        found = re.search(r"instruction budget: ([0-9,]+)", f.read())
    if not found:
        sys.exit(f"instructions.py: {readme} gives no \"instruction budget: N\"")
    budget = int(found.group(1).replace(",", ""))

    work = tempfile.mkdtemp(prefix="skv-ir.")
    try:
        home, runtime = os.path.join(work, "home"), os.path.join(work, "run")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        out = os.path.join(work, "callgrind.out")
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "SKV_FRONTEND": "script",
               "SKVREAD_HOME": home, "XDG_RUNTIME_DIR": runtime}
        command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", skvset]
        namespace = ["unshare", "--user", "--map-root-user", "--pid", "--fork"]
        isolated = subprocess.run(namespace + ["true"], capture_output=True).returncode == 0
        if isolated:
            command = namespace + command
        else:
            print("instructions.py: no PID namespace here; the count may change with the pid's "
                  "number of digits", file=sys.stderr)
        with open(script) as stdin:
            run = subprocess.run(command, stdin=stdin, env=env, capture_output=True, text=True)
        errors = [line for line in run.stderr.splitlines() if line.startswith("error line")]
        if run.returncode != 0 or errors:
            sys.exit(f"instructions.py: the session failed ({run.returncode}): {errors}")
        costs = self_cost_by_object(out)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def share(*prefixes):
        return sum(v for k, v in costs.items() if os.path.basename(k or "").startswith(prefixes))

    libc = share("libc.so")
    program = sum(v for k, v in costs.items() if k == skvset)
    driver = share("libskvread.so")
    loader = share("ld-linux")
    total = sum(costs.values())
    figure = total - libc
    # The release build links a start's code into a section of its own (cmake/start_order.ld),
    # for which callgrind names no object: the program's and the driver library's alike.
    start = total - libc - program - driver - loader
    print(f"scripted session: {figure:,} instructions outside the C library (budget {budget:,}): "
          f"program {program:,}, driver library {driver:,}, their start section {start:,}, "
          f"dynamic loader {loader:,}; with the C library's {libc:,}, {total:,} in all")
    if figure > budget:
        print(f"over the instruction budget by {figure - budget:,}")
        sys.exit(1)


if __name__ == "__main__":
    main()
