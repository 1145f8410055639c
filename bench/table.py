#!/usr/bin/env python3
"""The benchmarks' table: each script adds its rows, bench/run prints them together.

A row names its figure, what skvset and each peer measured, the reference it is held to (the
floor program, the ideal bytes or the pair's own peer), its goal, and whether the goal is met.
Rows go to the file SKV_BENCH_TABLE names, one JSON object a line, and to standard output as
they come.

usage: table.py FILE   (prints the rows of FILE as a Markdown table)
"""
import json
import os
import statistics
import sys

COLUMNS = ["row", "skvset", "dialog", "whiptail", "floor or ideal", "goal", "met"]


def spread(ratios):
    """The median ratio with the smallest and largest: 1.05x (0.98x to 1.20x)."""
    low, middle, high = min(ratios), statistics.median(ratios), max(ratios)
    if low == high:
        return f"{middle:.2f}x"
    return f"{middle:.2f}x ({low:.2f}x to {high:.2f}x)"


def paired(ours, theirs):
    """Ratios of two lists of figures, pair by pair."""
    return [a / b for a, b in zip(ours, theirs) if b > 0]


def met(ratios, goal):
    return statistics.median(ratios) <= goal


def add(row, cells, goal, goal_met):
    """Adds a row; `cells` maps column names to their text, `goal_met` None where no goal."""
    entry = {"row": row, "goal": goal, "met": goal_met}
    entry.update(cells)
    verdict = "" if goal_met is None else ("met" if goal_met else "NOT MET")
    print(f"{row}: " + "; ".join(f"{k} {v}" for k, v in cells.items() if v)
          + (f"; goal {goal}: {verdict}" if goal else ""))
    path = os.environ.get("SKV_BENCH_TABLE")
    if path:
        with open(path, "a") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def main():
    with open(sys.argv[1]) as f:
        rows = [json.loads(line) for line in f if line.strip()]
    print("| " + " | ".join(COLUMNS) + " |")
    print("|" + "---|" * len(COLUMNS))
    for entry in rows:
        verdict = {None: "", True: "met", False: "NOT MET"}[entry.get("met")]
        cells = [str(entry.get(c, "")) for c in COLUMNS[:-1]] + [verdict]
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
