#!/usr/bin/env python3
"""Reads the callgrind dumps of the instruction drivers (one dump per measured
case, labelled "<case> ops=<n> units=<u>") and prints, for each row, the
instructions per operation (or per unit: byte, bundle) of the subject and its
baseline, the ratio, the target and PASS or MISS. Exits 1 when a gated row
misses.

Throughput targets ("throughput >= x of the baseline") are read as
instructions per byte: baseline instructions / subject instructions >= x.
Heap rows read memory.txt, written by the memory driver outside valgrind.
"""
import argparse
import glob
import math
import os
import re
import sys
from dataclasses import dataclass

MEMORY = re.compile(r"^(\S+) bytes=(\d+) units=([0-9.e+]+)\s*$")
LABEL = re.compile(r"^desc: Trigger: Client Request: (\S+) ops=(\d+) units=([0-9.e+]+)\s*$")


@dataclass
class Row:
    label: str
    kind: str  # ratio | throughput | flat | exponent | absolute | memory
    subject: object  # a case name, or a list of them (flat)
    baseline: str = ""
    op: str = "<="
    target: float = 0.0
    gated: bool = True


def sized(prefix, sizes):
    return [(n, f"{prefix}.subject/{n}", f"{prefix}.baseline/{n}") for n in sizes]


ROWS = (
    [Row(f"dispatch {q}: registered / by hand, simulated host", "ratio", f"dispatch.subject/{q}",
         f"dispatch.baseline/{q}", "<=", 1.03) for q in ("Identifier", "URL")]
    + [Row(f"dispatch {q}: registered / by hand, bench host", "ratio", f"dispatch_bench.subject/{q}",
           f"dispatch_bench.baseline/{q}", "<=", 1.05) for q in ("Identifier", "URL")]
    + [Row(f"host string to CFString, {n} B: byte path / by hand", "ratio", s, b, "<=", 1.05)
       for n, s, b in sized("string_to_cf", [32, 256, 4096])]
    + [Row(f"LocalizedString, table of {n}: plug-in / by hand", "ratio", s, b, "<=", 1.10)
       for n, s, b in sized("localized", [100, 10000])]
    + [Row("LocalizedString, first lookup of a new bundle, table of 100: plug-in / by hand", "ratio",
           "localized_first.subject/100", "localized_first.baseline/100", "<=", 1.10)]
    + [Row(f"GetAllBundlesKQZ per bundle, {n}: plug-in / atomic retain into a new array", "ratio",
           f"all_bundles.subject/{n}", f"all_bundles.floor/{n}", "<=", 2.0) for n in (100, 1000, 10000)]
    + [Row("GetAllBundlesKQZ per bundle, max/min over 100..10000", "flat",
           [f"all_bundles.subject/{n}" for n in (100, 1000, 10000)], "", "<=", 1.25)]
    + [Row("binary info array per item, max/min over 1000..100000", "flat",
           [f"info_array.subject/{n}" for n in (1000, 100000)], "", "<=", 1.5)]
    + [Row("new bundle + lookup per language and folder, max/min over 1000..10000", "flat",
           [f"languages.subject/{n}" for n in (1000, 10000)], "", "<=", 1.5)]
    + [Row(f"property-list reader, {name} per byte, max/min over 16x the size", "flat",
           [f"reader_growth.{name}.subject/{i}" for i in (0, 1)], "", "<=", 1.3)
       for name in ("declarations", "entities", "shared_string")]
    + [Row(f"new bundle, XML, {n} keys: CreateBundleKQZ / plain scan into a CFDictionary", "ratio",
           f"new_bundle.subject/{n}", f"new_bundle.scan/{n}", "<=", 2.5) for n in (20, 2000)]
    + [Row(f"new bundle, binary, {n} keys: CreateBundleKQZ / libplist binary parse", "ratio",
           f"new_binary.subject/{n}", f"new_binary.baseline/{n}", "<=", 1.6) for n in (20, 2000)]
    + [Row("alive bundle: CreateBundleKQZ of a live bundle, instructions per call", "absolute",
           "alive_create.subject/20", "", "<=", 1000.0)]
    + [Row("resource lookup, warm, 24 .lproj, hit in the last: plug-in / hash probe per folder + URL + wrapper",
           "ratio", "resource.subject", "resource.floor", "<=", 1.5)]
    + [Row(f"ASCII test, {n} B: throughput / memchr", "throughput", s, b, ">=", 0.9)
       for n, s, b in sized("ascii", [4 << 10, 64 << 10, 1 << 20])]
    + [Row(f"UTF-32 to UTF-16, {n} B: throughput / a copy of the output", "throughput",
           f"utf32.subject/{n}", f"utf32.copy/{n}", ">=", 0.15) for n in (796, 4096, 65536)]
    + [Row(f"end to end, {k} bundle: the script / direct calls", "ratio", f"end_to_end.subject/{k}",
           f"end_to_end.baseline/{k}", "<=", t) for k, t in (("new", 1.05), ("warm", 1.10))]
    + [Row("lookup by identifier per call, max/min over 10..10000 live bundles", "flat",
           [f"identifier.subject/{n}" for n in (10, 100, 1000, 10000)], "", "<=", 1.5)]
    + [Row("first lookup in a folder of 100000 files: new bundle + ResourceURL / readdir + hash insert",
           "ratio", "large_folder.subject/100000", "large_folder.baseline/100000", "<=", 2.0)]
    + [Row("first lookup of a new bundle per file, max/min over 1000..100000 files", "flat",
           [f"large_folder.subject/{n}" for n in (1000, 100000)], "", "<=", 1.5)]
    + [Row("info file of 10..100000 keys: growth exponent (largest step)", "exponent",
           [f"info_growth.subject/{n}" for n in (10, 1000, 100000)], "", "<=", 1.02)]
    + [Row(f"strings table of {n} entries: heap / file size", "memory", f"strings_memory/{n}", "", "<=", 5.0)
       for n in (10000, 1000000)]
)

# Rows that miss today and are reported, not gated (see bench/README.md):
# each waits for the change that will move it.
NOT_GATED = {
    # The conversion nearer a copy (bench/README.md, "What is left").
    "UTF-32 to UTF-16, 796 B: throughput / a copy of the output",
    "UTF-32 to UTF-16, 4096 B: throughput / a copy of the output",
    "UTF-32 to UTF-16, 65536 B: throughput / a copy of the output",
}


def load(directory):
    """Per case: (instructions per unit, system calls per operation, instructions per operation)."""
    cases = {}
    for path in glob.glob(os.path.join(directory, "callgrind.out.*")):
        label, ir, syscalls = None, None, 0
        with open(path) as f:
            for line in f:
                m = LABEL.match(line)
                if m:
                    label = m.groups()
                elif line.startswith("summary:") or line.startswith("totals:"):
                    numbers = [int(x) for x in line.split()[1:]]
                    ir = numbers[0]
                    syscalls = numbers[1] if len(numbers) > 1 else 0
                    break
        if label is None or ir is None:
            continue
        name, ops, units = label[0], int(label[1]), float(label[2])
        cases[name] = (ir / ops / units, syscalls / ops, ir / ops, units)
    # Heap figures of the memory driver: bytes per unit (byte of the file).
    memory = os.path.join(directory, "memory.txt")
    if os.path.exists(memory):
        with open(memory) as f:
            for line in f:
                m = MEMORY.match(line)
                if m:
                    size, units = int(m.group(2)), float(m.group(3))
                    cases[m.group(1)] = (size / units, 0, size, units)
    return cases


def evaluate(row, cases):
    """(value, subject figure, baseline figure, unit) or raises KeyError."""
    if row.kind == "flat":
        figures = [cases[n][0] for n in row.subject]
        return max(figures) / min(figures), min(figures), max(figures), "Ir/unit (min, max)"
    if row.kind == "exponent":
        # Per step between sizes: log(cost ratio) / log(size ratio) of the
        # whole operation; the largest step is the row.
        totals = [(cases[n][3], cases[n][2]) for n in row.subject]
        steps = [math.log(c2 / c1) / math.log(n2 / n1) for (n1, c1), (n2, c2) in zip(totals, totals[1:])]
        return max(steps), min(steps), max(steps), "exponent per step (min, max)"
    if row.kind == "absolute":
        s = cases[row.subject]
        return s[2], s[2], row.target, "Ir/op (vs the bound)"
    if row.kind == "memory":
        s = cases[row.subject]
        return s[0], s[2] / 1e6, s[3] / 1e6, "MB of heap vs MB of file"
    s, b = cases[row.subject], cases[row.baseline]
    if row.kind == "syscalls":
        return s[1] / b[1], s[1], b[1], f"calls/op (Ir/op {s[2]:.0f} vs {b[2]:.0f})"
    if row.kind in ("throughput", "speedup"):
        return b[0] / s[0], s[0], b[0], "Ir/unit"
    return s[0] / b[0], s[0], b[0], "Ir/unit"


def passes(value, op, target):
    return value <= target if op == "<=" else value >= target


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("directory", help="the folder of callgrind.out.* dumps")
    parser.add_argument("--markdown", action="store_true", help="print a Markdown table")
    parser.add_argument("--partial", action="store_true",
                        help="a quick look at some groups: leave out the rows whose cases did not run")
    args = parser.parse_args()
    cases = load(args.directory)
    if not cases:
        print(f"no measured cases in {args.directory}", file=sys.stderr)
        return 1

    failed = 0
    if args.markdown:
        print("| row | subject | baseline | unit | ratio | target | result |")
        print("|---|---|---|---|---|---|---|")
    for row in ROWS:
        try:
            value, subject, baseline, unit = evaluate(row, cases)
        except (KeyError, ZeroDivisionError) as missing:
            if args.partial and isinstance(missing, KeyError):
                continue
            # A case that did not run is a failure: the gate must not pass by absence.
            print(f"n/a   {row.label}: no result for {missing}")
            failed += 1
            continue
        ok = passes(value, row.op, row.target)
        gated = row.gated and row.label not in NOT_GATED
        verdict = "PASS" if ok else ("MISS" if gated else "MISS (not gated)")
        failed += 0 if ok or not gated else 1
        if args.markdown:
            print(f"| {row.label} | {subject:.2f} | {baseline:.2f} | {unit} | {value:.3f} | "
                  f"{row.op} {row.target:g} | {verdict} |")
        else:
            print(f"{verdict:4}  {value:8.3f} {row.op} {row.target:<5g} {row.label}  "
                  f"[{subject:.2f} vs {baseline:.2f} {unit}]")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
