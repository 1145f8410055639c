#!/usr/bin/env python3
"""skv_bench's pairs as ratios ours/peer, and the table's rows of the settings file.

The first file is skv_bench's run of every pair: one ratio each, of the medians where it ran
with repetitions. The second is its run of the table's pairs on tmpfs, repeated and interleaved:
their ratios are paired repetition by repetition.

usage: pairs.py ALL.json TABLE.json
"""
import json
import statistics
import sys

import table

PEERS = {
    "save+load": "the raw-file peer (atomic write and read of the bare 252 bytes)",
    "confirm": "its atomic writes that change bytes, file for file, of the bare record",
    "crowded-save": "the same save in an empty state folder (ours: 10,000 other files beside it)",
    "format": "the bare formatter",
    "parse": "the bare parser",
    "padded-parse": "a bare scan for the line ends of its mebibyte of comments",
    "padded-load": "the same load of the bare record text",
}


def runs(path):
    """(pair, side) -> the real times of its runs in nanoseconds, by repetition; and the pairs
    that failed."""
    with open(path) as f:
        entries = json.load(f)["benchmarks"]
    times, failed = {}, set()
    for r in entries:
        pair, _, side = r["run_name"].partition("/")
        side = side.split("/")[0]
        if r.get("error_occurred"):
            failed.add(pair)
            print(f"{r['run_name']}: {r.get('error_message', 'failed')}", file=sys.stderr)
        elif r["run_type"] == "iteration":
            times.setdefault((pair, side), {})[r.get("repetition_index", 0)] = r["real_time"]
    return times, failed


def paired(times, pair):
    ours, peer = times.get((pair, "ours"), {}), times.get((pair, "peer"), {})
    return [(ours[i], peer[i]) for i in sorted(ours) if i in peer]


def ratios_of_every_pair(path):
    times, failed = runs(path)
    status = 0
    for pair, peer in PEERS.items():
        both = paired(times, pair)
        if pair in failed or not both:
            if pair in failed or (pair, "ours") in times or (pair, "peer") in times:
                print(f"{pair}: no ratio, a side failed or is missing")
                status = 1
            continue
        ours = statistics.median(o for o, _ in both)
        other = statistics.median(p for _, p in both)
        print(f"{pair}: {ours / other:.1f}x {peer}")
    # What a mebibyte of comments adds to a parse, in the same run as the parse without it.
    padded, plain = paired(times, "padded-parse"), paired(times, "parse")
    if padded and plain:
        added = statistics.median(o for o, _ in padded) - statistics.median(o for o, _ in plain)
        print(f"padded-parse: +{added / 1e6:.2f} ms per MiB of comments")
    return status


def table_rows(path):
    times, failed = runs(path)
    confirm, load = paired(times, "confirm"), paired(times, "padded-load")
    padded, plain = times.get(("padded-parse", "ours"), {}), times.get(("parse", "ours"), {})
    parsed = [(padded[i] - plain[i]) / 1e6 for i in sorted(padded) if i in plain]
    if failed or not confirm or not load or not parsed:
        print("the table's pairs: a side failed or is missing")
        return 1
    ratios = table.paired([o for o, _ in confirm], [p for _, p in confirm])
    table.add("one confirmation over every page on tmpfs, against the 3 writes that change bytes",
              {"skvset": f"{statistics.median(o for o, _ in confirm) / 1e6:.2f} ms",
               "floor or ideal": f"{statistics.median(p for _, p in confirm) / 1e6:.2f} ms, "
                                 f"{table.spread(ratios)}"},
              "<= 2x", table.met(ratios, 2.0))
    # What the mebibyte adds, repetition by repetition, to a load and to the parse alone.
    added = [(o - p) / 1e6 for o, p in load]
    table.add("loading a settings.ini padded by 1 MiB",
              {"skvset": f"+{statistics.median(added):.2f} ms per MiB "
                         f"({min(added):.2f} to {max(added):.2f}) to a load "
                         f"(SKVLoadConfigFileEx), of which the parse "
                         f"+{statistics.median(parsed):.2f} ms",
               "floor or ideal": f"the same load unpadded, "
                                 f"{statistics.median(p for _, p in load) / 1e6:.3f} ms"},
              "<= 3 ms per MiB", statistics.median(added) <= 3.0)
    return 0


def main():
    status = ratios_of_every_pair(sys.argv[1])
    status |= table_rows(sys.argv[2])
    sys.exit(status)


if __name__ == "__main__":
    main()
