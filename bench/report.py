#!/usr/bin/env python3
"""Prints velnotra_bench's JSON results as time per call, throughput and ratios.

Each byte benchmark is shown with its nanoseconds per call (one call on one
text per iteration), its GB/s, its ratio to the limit (strlen + memcpy of the
same bytes; in the DLL the faster of msvcrt's strlen and an SSE2 scan) and its ratio to each benchmark its label names ("vs a b"),
all taken at the same kind of text and the same size.  Benchmarks of single
calls are shown in nanoseconds per call.

With --benchmark_repetitions, every figure is the median of the repetitions
and the "spread" column gives (slowest - fastest) / median of the time per
call, a measure of how noisy the machine was.

    report.py [--markdown] [--against OTHER.json] [--filter REGEX] FILE

--against prints one more column: each row's ratio to the limit divided by
the same row's ratio in OTHER (a run of the other build, say), so the DLL's
run --against the Linux run shows how much of the native ratio it keeps.
"""
import argparse
import json
import re
import statistics
import sys

# The SSE2 rows are timed on Windows only, where msvcrt's strlen is slow.
LIMITS = ("baseline/strlen_memcpy", "baseline/sse2_strlen_memcpy")
UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def size_name(size):
    size = int(size)
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= scale and size % scale == 0:
            return f"{size // scale} {unit}"
    return f"{size} B"


def strip_suffix(name):
    # Wall-clock benchmarks carry this suffix.
    return name[: -len("/real_time")] if name.endswith("/real_time") else name


def load(path):
    """Returns {name: entry} in the program's order, one entry per benchmark
    with the median time per call (ns), rate (GB/s or None), label and
    spread (None without repetitions)."""
    with open(path) as f:
        results = json.load(f)
    runs = {}
    for b in results["benchmarks"]:
        if b.get("error_occurred") or b.get("run_type", "iteration") != "iteration":
            continue
        name = strip_suffix(b.get("run_name", b["name"]))
        runs.setdefault(name, []).append(b)
    entries = {}
    for name, reps in runs.items():
        times = [r["real_time"] * UNITS[r.get("time_unit", "ns")] for r in reps]
        rates = [r["bytes_per_second"] / 1e9 for r in reps if "bytes_per_second" in r]
        median_time = statistics.median(times)
        spread = (max(times) - min(times)) / median_time if len(times) > 1 and median_time else None
        entries[name] = {
            "ns": median_time,
            "rate": statistics.median(rates) if rates else None,
            "label": reps[0].get("label", ""),
            "spread": spread,
        }
    return entries


def split(name):
    family_function, kind, size = name.rsplit("/", 2)
    return family_function, kind, size


def limit_rates(entries):
    limits = {}
    for name, entry in entries.items():
        if entry["rate"] is None:
            continue
        function, kind, size = split(name)
        if function in LIMITS:
            limits[(kind, size)] = max(limits.get((kind, size), 0.0), entry["rate"])
    return limits


def ratio(rate, other):
    return f"{rate / other:.3f}" if other else "-"


def main(argv):
    parser = argparse.ArgumentParser(
        description=__doc__.strip().splitlines()[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n".join(__doc__.strip().splitlines()[1:]))
    parser.add_argument("file", help="velnotra_bench's JSON output (--benchmark_out)")
    parser.add_argument("--markdown", action="store_true", help="print a Markdown table")
    parser.add_argument("--against", metavar="OTHER", help="a second run to compare ratios with")
    parser.add_argument("--filter", metavar="REGEX", help="only the benchmarks whose names match")
    args = parser.parse_args(argv[1:])

    entries = load(args.file)
    limits = limit_rates(entries)
    other = load(args.against) if args.against else None
    other_limits = limit_rates(other) if other else None
    pattern = re.compile(args.filter) if args.filter else None

    rows, calls = [], []
    for name, entry in entries.items():
        if pattern and not pattern.search(name):
            continue
        if entry["rate"] is None:
            calls.append((name, entry))
        else:
            rows.append((name, entry))
    # Baselines first, then by name, kind and size: with random interleaving
    # the program's own order is lost.
    kinds = ("ascii", "mixed", "malformed", "random")

    def order(row):
        function, kind, size = split(row[0])
        return (not function.startswith("baseline/"), function,
                kinds.index(kind) if kind in kinds else len(kinds), int(size))
    rows.sort(key=order)

    headers = ["benchmark", "text", "size", "ns/call", "GB/s", "x limit", "spread"]
    if other:
        headers.append("x other run")
    headers.append("x baseline")
    lines = []
    for name, entry in rows:
        function, kind, size = split(name)
        rate = entry["rate"]
        limit = limits.get((kind, size))
        label = entry["label"]
        vs = label[3:].split() if label.startswith("vs ") else []
        others = "  ".join(
            f"{v}={ratio(rate, entries.get(f'{v}/{kind}/{size}', {}).get('rate'))}" for v in vs)
        spread = f"{entry['spread'] * 100:.0f}%" if entry["spread"] is not None else "-"
        cells = [function, kind, size_name(size), f"{entry['ns']:.2f}", f"{rate:.2f}",
                 ratio(rate, limit), spread]
        if other:
            there = other.get(name)
            there_limit = other_limits.get((kind, size))
            if there and there["rate"] and there_limit and limit:
                cells.append(f"{(rate / limit) / (there['rate'] / there_limit):.2f}")
            else:
                cells.append("-")
        cells.append(others)
        lines.append(cells)

    if args.markdown:
        print("| " + " | ".join(h.replace("x ", "× ") for h in headers) + " |")
        print("|" + "|".join("---:" if h in ("ns/call", "GB/s", "x limit", "spread",
                                                "x other run") else "---"
                              for h in headers) + "|")
        for cells in lines:
            print("| " + " | ".join(cells) + " |")
    else:
        widths = [34, 9, 8, 9, 8, 8, 7] + ([11] if other else [])
        def fmt(cells):
            parts = [f"{cells[0]:{widths[0]}}", f"{cells[1]:{widths[1]}}"]
            parts += [f"{c:>{w}}" for c, w in zip(cells[2:-1], widths[2:])]
            return " ".join(parts) + "  " + cells[-1]
        print(fmt(headers))
        for cells in lines:
            print(fmt(cells))
    if calls:
        print()
        for name, entry in calls:
            print(f"{name:34} {entry['ns']:8.2f} ns per call")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
