#!/usr/bin/env python3
"""Turns Google Benchmark JSON output into the benchmark ratios: the median of
repeated runs of each benchmark against its baseline from the same run, with
the target and PASS or MISS, and beside it the spread: the lowest and highest
ratio of one repetition of the subject against the same repetition of its
baseline. The machine-independent gate is the instruction count
(scripts/bench-instructions.sh); these times show what the counts mean."""
import argparse
import json
import sys
from dataclasses import dataclass, field

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


@dataclass
class Ratio:
    label: str
    kind: str  # time | throughput | scaling | counter | flat | slope
    subject: object  # a benchmark name, or a list of them (flat), or a family prefix (slope)
    baseline: object = None  # a benchmark name, counter name or family prefix
    op: str = "<="
    target: float = 0.0
    note: str = ""
    rows: list = field(default_factory=list)  # slope: the arguments fitted


def threads(name, n):
    """The run name of a thread benchmark at `n` threads."""
    return f"{name}/min_warmup_time:0.050/real_time/threads:{n}"


def sizes(family, args):
    return [f"{family}/{a}" for a in args]


STRING_SIZES = [32, 256, 4096]
ASCII_SIZES = [4 << 10, 64 << 10, 1 << 20]
UTF32_SIZES = [796, 800, 4 << 10, 64 << 10, 1 << 20]
TREE_SIZES = [100, 1000, 10000]
RESOURCE_SIZES = [1000, 100000]
# Rows of the typing table whose value is wrapped after an identifier call matched.
TYPED_ROWS = list(range(2, 28))

RATIOS = (
    [Ratio(f"1 dispatch {q}: registered / by hand", "time", f"BM_Dispatch_Registered/{q}",
           f"BM_Dispatch_ByHand/{q}", "<=", 1.03) for q in ("Identifier", "URL")]
    + [Ratio(f"2 host string to CFString, {n} B: byte path / CFStringCreateWithBytes", "time",
             f"BM_StringToCF_BytePath/{n}", f"BM_StringToCF_CFAlone/{n}", "<=", 1.05) for n in STRING_SIZES]
    + [Ratio(f"3 ASCII test, {n} B: throughput / memchr", "throughput", f"BM_AsciiTest_Build/{n}",
             f"BM_AsciiTest_Memchr/{n}", ">=", 0.9) for n in ASCII_SIZES]
    + [Ratio(f"3 ASCII test alone, {n} B: throughput / memchr", "throughput", f"BM_AsciiTest_Direct/{n}",
             f"BM_AsciiTest_Memchr/{n}", ">=", 0.9) for n in ASCII_SIZES]
    + [Ratio(f"4 UTF-32 to UTF-16, {n} B: throughput / a copy of the output", "throughput",
             f"BM_Utf32_Plugin/{n}", f"BM_Utf32_Copy/{n}", ">=", 0.15) for n in UTF32_SIZES]
    + [Ratio(f"4 UTF-32 to UTF-16, {n} B: throughput / ICU (information)", "throughput", f"BM_Utf32_Plugin/{n}",
             f"BM_Utf32_ICU/{n}", ">=", 0.0) for n in UTF32_SIZES]
    + [Ratio("4 UTF-32 to UTF-16, 796 B: allocations per call", "counter", "BM_Utf32_Plugin/796",
             "allocs_per_call", "==", 0.0),
       Ratio("4 UTF-32 to UTF-16, 800 B: allocations per call", "counter", "BM_Utf32_Plugin/800",
             "allocs_per_call", "==", 1.0, note="the one heap buffer"),
       Ratio("5 new bundle / plain scan of its Info.plist into a CFDictionary", "time", "BM_Bundle_CreateNew",
             "BM_Bundle_PlainScan", "<=", 2.0),
       Ratio("5 new bundle / libplist read and parse (information)", "time", "BM_Bundle_CreateNew",
             "BM_Bundle_LibplistParse", ">=", 0.0),
       Ratio("5 first ResourceURL of a new bundle, 24 .lproj / one stat per candidate", "time",
             "BM_Resource_FirstLookup", "BM_Resource_StatPerCandidate", "<=", 1.5),
       Ratio("5 first ResourceURL of a new bundle per file, max/min over 1000..100000", "flat",
             sizes("BM_Resources_FirstURLFresh", RESOURCE_SIZES), None, "<=", 1.5),
       Ratio("5 CreateBundlesFromDirectoryKQZ per bundle, max/min over 100..10000", "flat",
             sizes("BM_Bundles_FromDirectory", TREE_SIZES), None, "<=", 1.5),
       Ratio("5 GetAllBundlesKQZ per bundle, max/min over 100..10000", "flat",
             sizes("BM_Bundles_GetAll", TREE_SIZES), None, "<=", 1.5),
       Ratio("5 CopyResourceURLsOfType per file, live bundle, max/min over 1000..100000", "flat",
             sizes("BM_Resources_OfTypeLive", RESOURCE_SIZES), None, "<=", 1.5),
       Ratio("5 CopyResourceURLsOfType per file, new bundle, max/min over 1000..100000", "flat",
             sizes("BM_Resources_OfTypeFresh", RESOURCE_SIZES), None, "<=", 1.5),
       Ratio("6 value typing: slope per row, plug-in / by hand", "slope", "BM_ValueTyping_Plugin",
             "BM_ValueTyping_ByHand", "<=", 1.25, rows=TYPED_ROWS)]
    + [row for q in ("LocalizedString", "Identifier", "InfoValue") for row in (
        Ratio(f"7 one bundle, {q}: items per second at 8 threads / 1 thread", "scaling",
              threads(f"BM_Threads_{q}", 8), threads(f"BM_Threads_{q}", 1), ">=", 3.0),
        Ratio(f"7 one bundle, {q}, each thread its own answer: 8 threads / 1 thread", "scaling",
              threads(f"BM_Threads_{q}OwnAnswer", 8), threads(f"BM_Threads_{q}OwnAnswer", 1), ">=", 3.0,
              note="everything but the shared answer's line"))]
    + [Ratio("7 shared retain and release, back to back: 8 threads / 1 thread", "scaling",
             threads("BM_Threads_SharedRetain", 8), threads("BM_Threads_SharedRetain", 1), ">=", 0.0,
             note="the framework's writes of a call on a shared answer, nothing else")]
    + [Ratio(f"7 shared retain and release spaced by 2 x {n} rounds of work: 8 threads / 1 thread", "scaling",
             threads(f"BM_Threads_SharedRetainSpaced/{n}", 8), threads(f"BM_Threads_SharedRetainSpaced/{n}", 1),
             ">=", 0.0, note=note)
       for n, note in ((40, "the floor of a call of the calls' length"), (160, "a call 4x as long"),
                       (640, "a call 16x as long"))]
    + [Ratio("7 pure compute: 8 threads / 1 thread", "scaling", threads("BM_Threads_Compute", 8),
             threads("BM_Threads_Compute", 1), ">=", 0.0, note="the control: what this machine gives 8 threads")]
)


def load(paths):
    """Median time (ns) and counters of every benchmark, by run name; under
    "reps", the time of each repetition in order."""
    medians, singles, reps = {}, {}, {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("error_occurred"):
                continue
            entry = dict(b)
            entry["time_ns"] = b["cpu_time"] * UNIT_NS[b.get("time_unit", "ns")]
            name = b.get("run_name", b["name"])
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") == "median":
                    medians[name] = entry
            else:
                singles.setdefault(name, entry)
                reps.setdefault(name, []).append((b.get("repetition_index", 0), entry))
    # A run without repetitions has no aggregates: its one result stands.
    results = {**singles, **medians}
    for name, runs in reps.items():
        results[name] = dict(results[name], reps=[e for _, e in sorted(runs, key=lambda r: r[0])])
    return results


def spread(r, results):
    """The lowest and highest ratio over the repetitions, repetition i of the
    subject against repetition i of its baseline (interleaved in the same
    run), or None when there are fewer than two."""
    def reps(name):
        return results.get(name, {}).get("reps", [])

    if r.kind in ("time", "throughput", "scaling"):
        pairs = list(zip(reps(r.subject), reps(r.baseline)))
        if len(pairs) < 2:
            return None
        if r.kind == "time":
            values = [s["time_ns"] / b["time_ns"] for s, b in pairs]
        elif r.kind == "scaling":
            values = [s["items_per_second"] / b["items_per_second"] for s, b in pairs]
        else:
            values = [b["time_ns"] / s["time_ns"] for s, b in pairs]
        return min(values), max(values)
    if r.kind == "flat":
        runs = list(zip(*(reps(n) for n in r.subject)))
        if len(runs) < 2:
            return None
        values = []
        for run in runs:
            costs = [per_item_ns(e) for e in run]
            if None in costs:
                return None
            values.append(max(costs) / min(costs))
        return min(values), max(values)
    return None


def per_item_ns(entry):
    items = entry.get("items_per_second")
    return 1e9 / items if items else None


def fit_slope(xs, ys):
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx


def names_of(r):
    """Every benchmark a ratio reads."""
    if r.kind == "flat":
        return list(r.subject)
    if r.kind == "slope":
        return [f"{f}/{row}" for f in (r.subject, r.baseline) for row in r.rows]
    if r.kind == "counter":
        return [r.subject]
    return [r.subject, r.baseline]


def evaluate(r, results):
    """(value, detail) or (None, why)."""
    def get(name):
        if name not in results:
            raise KeyError(name)
        return results[name]

    try:
        if r.kind == "time":
            return get(r.subject)["time_ns"] / get(r.baseline)["time_ns"], ""
        if r.kind == "throughput":
            return get(r.baseline)["time_ns"] / get(r.subject)["time_ns"], ""
        if r.kind == "scaling":
            one, many = per_item_ns(get(r.baseline)), per_item_ns(get(r.subject))
            detail = f"1 thread {one:.0f} ns, 8 threads {many:.1f} ns per item"
            return get(r.subject)["items_per_second"] / get(r.baseline)["items_per_second"], detail
        if r.kind == "counter":
            value = get(r.subject).get(r.baseline)
            return (None, f"no counter {r.baseline}") if value is None else (value, "")
        if r.kind == "flat":
            costs = [per_item_ns(get(n)) for n in r.subject]
            detail = ", ".join(f"{n.split('/')[-1]}: {c:.1f} ns" for n, c in zip(r.subject, costs))
            return max(costs) / min(costs), detail
        if r.kind == "slope":
            plugin = [get(f"{r.subject}/{row}")["time_ns"] for row in r.rows]
            by_hand = [get(f"{r.baseline}/{row}")["time_ns"] for row in r.rows]
            sp, sb = fit_slope(r.rows, plugin), fit_slope(r.rows, by_hand)
            detail = f"plug-in {sp:.2f} ns/row, by hand {sb:.2f} ns/row"
            return (sp / sb if sb > 0 else float("inf")), detail
    except KeyError as missing:
        return None, f"no result for {missing.args[0]}"
    return None, f"unknown kind {r.kind}"


def passes(value, op, target):
    if op == "<=":
        return value <= target
    if op == ">=":
        return value >= target
    return abs(value - target) < 1e-9


def row_table(results):
    lines = []
    for row in range(1, 30):
        p = results.get(f"BM_ValueTyping_Plugin/{row}")
        h = results.get(f"BM_ValueTyping_ByHand/{row}")
        if p and h:
            lines.append(f"  row {row:2}: plug-in {p['time_ns']:8.1f} ns   by hand {h['time_ns']:8.1f} ns   "
                         f"difference {p['time_ns'] - h['time_ns']:7.1f} ns")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("json", nargs="+", help="Google Benchmark JSON output files")
    parser.add_argument("--markdown", action="store_true", help="print a Markdown table")
    parser.add_argument("--strict", action="store_true", help="exit 1 when a target is missed")
    parser.add_argument("--rows", action="store_true", help="also print the per-row cost of value typing")
    args = parser.parse_args()
    results = load(args.json)

    missed = 0
    if args.markdown:
        print("| ratio | value | spread | target | result | detail |")
        print("|---|---|---|---|---|---|")
    for r in RATIOS:
        # A ratio none of whose benchmarks ran (another binary) is left out.
        if not any(n in results for n in names_of(r)):
            continue
        value, detail = evaluate(r, results)
        if value is None:
            verdict, shown = "n/a", "-"
        else:
            ok = passes(value, r.op, r.target)
            verdict, shown = ("PASS" if ok else "MISS"), f"{value:.3f}"
            missed += 0 if ok else 1
        detail = "; ".join(x for x in (detail, r.note) if x)
        low_high = spread(r, results) if value is not None else None
        ranged = f"{low_high[0]:.3f}-{low_high[1]:.3f}" if low_high else "-"
        if args.markdown:
            print(f"| {r.label} | {shown} | {ranged} | {r.op} {r.target:g} | {verdict} | {detail} |")
        else:
            print(f"{verdict:4}  {shown:>9}  ({ranged:>11})  {r.op} {r.target:<6g} {r.label}"
                  + (f"  [{detail}]" if detail else ""))
    if args.rows:
        print("\nvalue typing, median per call:")
        print("\n".join(row_table(results)))
    return 1 if args.strict and missed else 0


if __name__ == "__main__":
    sys.exit(main())
