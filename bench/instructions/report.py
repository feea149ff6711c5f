#!/usr/bin/env python3
"""Reads the callgrind dumps of the instruction drivers (one dump per measured
case, labelled "<case> ops=<n> units=<u>") and prints, for each row, the
instructions per operation (or per unit: byte, bundle) of the subject and its
baseline, the ratio, the target and PASS or MISS. Exits 1 when a gated row
misses.

Throughput targets ("throughput >= x of the baseline") are read as
instructions per byte: baseline instructions / subject instructions >= x.
The file-system row counts system calls, which is what its cost is made of.
"""
import argparse
import glob
import os
import re
import sys
from dataclasses import dataclass

LABEL = re.compile(r"^desc: Trigger: Client Request: (\S+) ops=(\d+) units=([0-9.e+]+)\s*$")


@dataclass
class Row:
    label: str
    kind: str  # ratio | throughput | speedup | flat | syscalls
    subject: object  # a case name, or a list of them (flat)
    baseline: str = ""
    op: str = "<="
    target: float = 0.0
    gated: bool = True


def sized(prefix, sizes):
    return [(n, f"{prefix}.subject/{n}", f"{prefix}.baseline/{n}") for n in sizes]


ROWS = (
    [Row(f"dispatch {q}: registered / by hand", "ratio", f"dispatch.subject/{q}", f"dispatch.baseline/{q}",
         "<=", 1.03) for q in ("Identifier", "URL")]
    + [Row(f"host string to CFString, {n} B: byte path / by hand", "ratio", s, b, "<=", 1.05)
       for n, s, b in sized("string_to_cf", [32, 256, 4096])]
    + [Row(f"LocalizedString, table of {n}: plug-in / by hand", "ratio", s, b, "<=", 1.10)
       for n, s, b in sized("localized", [100, 10000])]
    + [Row(f"GetAllBundlesKQZ per bundle, {n}: plug-in / retain+release", "ratio", s, b, "<=",
           2.0 if n == 100 else 1.3) for n, s, b in sized("all_bundles", [100, 1000, 10000])]
    + [Row("GetAllBundlesKQZ per bundle, max/min over 100..10000", "flat",
           [f"all_bundles.subject/{n}" for n in (100, 1000, 10000)], "", "<=", 1.25)]
    + [Row("binary info array per item, max/min over 1000..100000", "flat",
           [f"info_array.subject/{n}" for n in (1000, 100000)], "", "<=", 1.5)]
    + [Row("new bundle + lookup per language and folder, max/min over 1000..10000", "flat",
           [f"languages.subject/{n}" for n in (1000, 10000)], "", "<=", 1.5)]
    + [Row(f"property-list reader, {name} per byte, max/min over 16x the size", "flat",
           [f"reader_growth.{name}.subject/{i}" for i in (0, 1)], "", "<=", 1.3)
       for name in ("declarations", "entities", "shared_string")]
    + [Row(f"new bundle, {n} keys: CreateBundleKQZ / libplist read+parse", "ratio", s, b, "<=", 1.6)
       for n, s, b in sized("new_bundle", [20, 2000])]
    # Against the fixed yardstick (reading the info file with libplist), not the
    # stand-in's new bundle: a faster reader must not make the cache look slower.
    + [Row("alive bundle: speed-up over reading its info file anew (libplist, 20 keys)", "speedup",
           "alive_bundle.subject/20", "new_bundle.baseline/20", ">=", 100.0)]
    + [Row("resource lookup, 24 .lproj, hit in the last: system calls / one stat per candidate", "syscalls",
           "resource.subject", "resource.baseline", "<=", 1.3)]
    + [Row(f"ASCII test, {n} B: throughput / memchr", "throughput", s, b, ">=", 0.9)
       for n, s, b in sized("ascii", [4 << 10, 64 << 10, 1 << 20])]
    + [Row(f"UTF-32 to UTF-16, {n} B: throughput / ICU", "throughput", s, b, ">=", 1.5)
       for n, s, b in sized("utf32", [796, 4096, 65536])]
)

# Rows that miss today and are reported, not gated (see bench/README.md).
NOT_GATED = set()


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
        cases[name] = (ir / ops / units, syscalls / ops, ir / ops)
    return cases


def evaluate(row, cases):
    """(value, subject figure, baseline figure, unit) or raises KeyError."""
    if row.kind == "flat":
        figures = [cases[n][0] for n in row.subject]
        return max(figures) / min(figures), min(figures), max(figures), "Ir/unit (min, max)"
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
