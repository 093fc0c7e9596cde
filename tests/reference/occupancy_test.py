#!/usr/bin/python3
"""Differential test: nolvar-occupancy against the occupancy model.

For each seed, makes a small random folder (carriers, bursts, noise, files
without values, a file that ends early, frequencies missing from some files,
a bad line, names that are no date, files outside the window), runs the
command with random options, with --jobs=1 and --jobs=3, and compares the
three tables with occupancy_model: every byte, except the figures computed
from powers (mean, band power), which must be the model's figure to 1e-9 dB
as printed (two decimals: a rounding of a value within 1e-9 of the model's).

    occupancy_test.py --occupancy PATH [--seeds N] [--first-seed S] [--keep]
"""

import argparse
import csv
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import occupancy_model  # noqa: E402

JOBS = (1, 3)
SUFFIXES = {"frequency": b"-frequency.csv", "recording": b"-recording.csv",
            "exceedance": b"-exceedance.csv"}
RUN_TIMEOUT = 120


def meas_file(lines):
    head = [b"Model,NOLVAR-20", b"Write Time,2011,7,8,10,0,0", b"[DATA]", b"Freq(kHz),Level(dBm)"]
    return b"\r\n".join(head + lines) + b"\r\n"


def level(x):
    return b"%.2f" % x


def generate(seed, folder):
    """A random folder; returns (first frequency, span, stamps) of its data."""
    rng = random.Random(seed)
    os.makedirs(folder)
    base = rng.choice([1000, 50000, 1952000, 3000000])
    span = rng.randint(3, 200)
    count = rng.randint(3, 60)
    step = rng.choice([60, 300, 600, 1800, 3600])
    t = datetime_seconds(rng)
    carrier = [base + rng.randrange(span) for _ in range(rng.randint(0, 3))]
    half = rng.random() < 0.3  # half the band occupied, in some recordings
    missing = base + rng.randrange(span)
    stamps = []
    names = set()
    for i in range(count):
        t += step + rng.choice([0, 0, 0, 1, -1, 7])
        stamp = stamp_of(t)
        stamps.append(stamp)
        name = stamp.encode() + (b".csv" if rng.random() < 0.9 else b".CSV")
        if name in names:
            continue
        names.add(name)
        lines = []
        burst = set()
        if rng.random() < 0.3:
            lo = base + rng.randrange(span)
            burst = set(range(lo, lo + rng.randint(1, 8)))
        busy = half and rng.random() < 0.5
        for f in range(base, base + span):
            if f == missing and rng.random() < 0.4:
                continue  # a frequency missing from some files
            x = -100 + rng.uniform(-3, 3)
            if f in carrier:
                x = -60 + rng.choice([0, 0, -0.01, 0.01, rng.uniform(-2, 2)])
            if f in burst:
                x = -70 + rng.choice([0, 0, rng.uniform(-5, 5)])
            if busy and f < base + span // 2:
                x = -80 + rng.uniform(-1, 1)
            lines.append(b"%d,%s,0" % (f, level(x)))
        kind = rng.random()
        if kind < 0.05:
            lines = []  # a data section without lines
        elif kind < 0.1:
            lines = lines[: rng.randrange(len(lines) + 1)]  # a file that ends early
        elif kind < 0.15 and lines:
            k = rng.randrange(len(lines))
            lines[k] = lines[k].split(b",")[0] + rng.choice([b",abc,0", b",,0"])  # a bad line
        elif kind < 0.18 and lines:
            k = rng.randrange(len(lines))
            lines[k] = b"x" + lines[k]  # a frequency that is no number
        elif kind < 0.2 and len(lines) > 3:
            lines.insert(2, lines[0])  # a line that goes back
        elif kind < 0.22:
            lines.insert(0, b"%d,-50.00,0" % (base - 5))  # a line below the range
        body = meas_file(lines)
        if kind > 0.97:
            body = b"no data section\r\n"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(body)
    # Names that are no date, another file, and files outside a window.
    if rng.random() < 0.5:
        bad = stamps[len(stamps) // 2][:4] + "13" + stamps[len(stamps) // 2][6:]
        with open(os.path.join(folder, bad.encode() + b".csv"), "wb") as f:
            f.write(meas_file([b"%d,-50.00,0" % base]))
    if rng.random() < 0.3:
        with open(os.path.join(folder, stamps[0].encode() + b".xml"), "wb") as f:
            f.write(b"<x/>")
    if rng.random() < 0.3:
        with open(os.path.join(folder, b"notes.txt"), "wb") as f:
            f.write(b"hello")
    return base, span, sorted(stamps)


def datetime_seconds(rng):
    return occupancy_model.stamp_seconds(float(rng.choice(
        ["20110708100000", "20111231233000", "20200228220000", "20150101000000"])))


def stamp_of(seconds):
    return occupancy_model.stamp_text(seconds).replace("-", "").replace(" ", "").replace(":", "")


def random_options(rng, base, span, stamps):
    o = occupancy_model.Options(base + rng.randint(-3, span // 2), 0)
    o.high = max(o.low, base + span - 1 + rng.randint(-span // 2, 3))
    if rng.random() < 0.4:
        o.start = stamps[rng.randrange(len(stamps))].encode()
    if rng.random() < 0.4:
        o.end = stamps[rng.randrange(len(stamps))].encode()
        if o.end < o.start:
            o.start, o.end = o.end, o.start
    choice = rng.random()
    if choice < 0.3:
        o.automatic, o.threshold = True, 600
    elif choice < 0.5:
        o.automatic, o.threshold = True, rng.choice([0, 350, 1000, 2000])
    else:
        o.automatic, o.threshold = False, rng.choice([-6000, -7000, -8000, -9650, -8525])
    o.interval = rng.choice(["15m", "1h", "1d", "all"])
    if rng.random() < 0.4:
        width = rng.randint(1, 10)
        o.channels = (o.low + rng.randint(-width, 5), width, rng.randint(1, 30))
    if rng.random() < 0.6:
        o.limit = rng.choice([-6000, -7000, -6500, -8000])
    return o


def arguments(folder, o, jobs):
    args = [b"--folder=" + folder, b"--low=%d" % o.low, b"--high=%d" % o.high,
            b"--interval=" + o.interval.encode(), b"--jobs=%d" % jobs]
    if o.start != occupancy_model.nolvar_ref.DEFAULT_START:
        args.append(b"--start=" + o.start)
    if o.end != occupancy_model.nolvar_ref.DEFAULT_END:
        args.append(b"--end=" + o.end)
    threshold = occupancy_model.centi_text(o.threshold).encode()
    args.append(b"--threshold=" + (b"auto+" + threshold if o.automatic else threshold))
    if o.channels:
        args.append(b"--channels=%d:%d:%d" % o.channels)
    if o.limit is not None:
        args.append(b"--limit=" + occupancy_model.centi_text(o.limit).encode())
    return args


def describe(o):
    return "low=%d high=%d start=%s end=%s %s%d interval=%s channels=%s limit=%s" % (
        o.low, o.high, o.start.decode(), o.end.decode(), "auto+" if o.automatic else "",
        o.threshold, o.interval, o.channels, o.limit)


def compare(table, data):
    """None when the file's bytes `data` are what the model's table says, else why not."""
    if not data.startswith(table.header):
        return "header differs:\n  model: %r\n  file:  %r" % (table.header, data[:len(table.header)])
    lines = data[len(table.header):].split(b"\r\n")
    if lines[-1] != b"" or lines[0].decode() != table.heading:
        return "heading or line ends differ: %r" % lines[0]
    lines = lines[1:-1]
    if len(lines) != len(table.rows):
        return "%d rows, the model has %d" % (len(lines), len(table.rows))
    for n, (line, row) in enumerate(zip(lines, table.rows)):
        fields = next(csv.reader(io.StringIO(line.decode())))
        if len(fields) != len(row):
            return "row %d: %r, the model has %r" % (n + 1, line, row)
        expected = []
        for got, want in zip(fields, row):
            if isinstance(want, float):
                try:
                    value = float(got)
                except ValueError:
                    return "row %d: %r is no number (model %r)" % (n + 1, got, want)
                if got != "%.2f" % want and abs(value - want) > 0.005 + 1e-9:
                    return "row %d: %s, the model has %r" % (n + 1, got, want)
                expected.append(got)
            else:
                expected.append(occupancy_model.field(want))
        if ",".join(expected).encode() != line:
            return "row %d:\n  model: %r\n  file:  %r" % (n + 1, ",".join(expected), line)
    return None


class Checker:
    def __init__(self, tool):
        self.tool = tool
        self.failures = 0
        self.runs = 0

    def fail(self, seed, text):
        self.failures += 1
        print("MISMATCH seed=%d: %s" % (seed, text))
        print("  replay: %s --occupancy %s --first-seed %d --seeds 1 --keep" % (
            os.path.abspath(__file__), self.tool, seed))
        sys.stdout.flush()

    def run_seed(self, seed, workdir):
        folder = os.fsencode(os.path.join(workdir, "seed%d" % seed))
        base, span, stamps = generate(seed, folder)
        rng = random.Random(seed * 7919 + 1)
        for _ in range(2):
            o = random_options(rng, base, span, stamps)
            expected = occupancy_model.tables(folder, o)
            for jobs in JOBS:
                self.runs += 1
                proc = subprocess.run([os.fsencode(self.tool)] + arguments(folder, o, jobs),
                                      capture_output=True, timeout=RUN_TIMEOUT)
                if proc.returncode != 0:
                    self.fail(seed, "%s jobs=%d: exit %d, %s" % (
                        describe(o), jobs, proc.returncode, proc.stderr.decode(errors="replace")))
                    continue
                paths = proc.stdout.splitlines()
                wanted = [os.path.join(folder, b"ConvFile", b"Occupancy" + SUFFIXES[k])
                          for k in ("frequency", "recording", "exceedance")]
                if paths != wanted:
                    self.fail(seed, "stdout %r, wanted %r" % (paths, wanted))
                    continue
                for kind, path in zip(("frequency", "recording", "exceedance"), wanted):
                    with open(path, "rb") as f:
                        why = compare(expected[kind], f.read())
                    if why:
                        self.fail(seed, "%s jobs=%d, %s table: %s" % (describe(o), jobs, kind, why))
                left = sorted(set(os.listdir(os.path.join(folder, b"ConvFile"))) -
                              {os.path.basename(p) for p in wanted})
                if left:
                    self.fail(seed, "stray files in ConvFile: %r" % left)
        return folder


def main():
    parser = argparse.ArgumentParser(description="nolvar-occupancy against the model.")
    parser.add_argument("--occupancy", required=True, help="path of nolvar-occupancy")
    parser.add_argument("--seeds", type=int, default=30)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--keep", action="store_true", help="keep the generated folders")
    args = parser.parse_args()
    began = time.monotonic()
    workdir = tempfile.mkdtemp(prefix="nolvar-occupancy-")
    checker = Checker(os.path.abspath(args.occupancy))
    try:
        for seed in range(args.first_seed, args.first_seed + args.seeds):
            folder = checker.run_seed(seed, workdir)
            if not args.keep:
                shutil.rmtree(folder)
    finally:
        if args.keep:
            print("folders kept in %s" % workdir)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    print("%d seeds, %d runs, %d mismatches, %.1f s" % (
        args.seeds, checker.runs, checker.failures, time.monotonic() - began))
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
