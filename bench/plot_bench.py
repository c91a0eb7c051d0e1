#!/usr/bin/env python3
"""Plots talvane_bench's CSV against the number of entries, one line per
contender (ordinary LF files): load time (median and slowest of the fresh
processes), memory held after the load per file byte, and lookup time.

    python3 bench/plot_bench.py bench.csv docs/perf/bench.png

Needs matplotlib (Debian: python3-matplotlib)."""
import csv
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

LABELS = {"floor": "floor (read + line count / ideal hash)"}
PANELS = [
    ("load_ns", 1e-6, "load, ms (path to ready table), median of fresh processes", True),
    ("load_ns_slowest", 1e-6, "load, ms, slowest fresh process", True),
    ("held_per_file_byte", 1.0, "memory held after the load / file size", False),
    ("lookup_ns_hit", 1.0, "lookup hit, ns per call", True),
    ("lookup_ns_miss_id", 1.0, "lookup miss (absent id), ns per call", True),
    ("lookup_ns_miss_section", 1.0, "lookup miss (unknown section), ns per call", True),
]


def main(source, target):
    series = defaultdict(dict)  # (contender, metric) -> {entries: value}
    order = []
    with open(source, newline="") as f:
        for row in csv.DictReader(f):
            if row["variant"] != "lf":
                continue
            name = row["contender"]
            if name not in order:
                order.append(name)
            series[(name, row["metric"])][int(row["entries"])] = float(row["value"])

    fig, grid = plt.subplots(2, 3, figsize=(16, 8.4))
    axes = grid.flatten()
    for ax, (metric, scale, title, log_y) in zip(axes, PANELS):
        for name in order:
            points = sorted(series.get((name, metric), {}).items())
            if not points:
                continue
            xs = [n for n, _ in points]
            ys = [v * scale for _, v in points]
            style = "--" if name == "floor" else "-"
            ax.plot(xs, ys, style, marker="o", label=LABELS.get(name, name))
        ax.set_xscale("log")
        if log_y:
            ax.set_yscale("log")
        ax.set_xlabel("entries")
        ax.set_title(title, fontsize=10)
        ax.grid(True, which="both", alpha=0.3)
    for ax in axes[len(PANELS):]:
        ax.set_visible(False)
    axes[0].legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(target, dpi=110)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: plot_bench.py BENCH.csv OUT.png")
    main(sys.argv[1], sys.argv[2])
