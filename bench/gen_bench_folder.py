#!/usr/bin/python3
"""Makes a benchmark data folder of one-per-minute measurement files.

    gen_bench_folder.py --files N --lines L --out DIR [--first-freq F]

Files are named YYYYMMDDhhmmss.csv, one minute apart from 2011-07-08 10:00:00,
each with the instrument's header, a write-time line, "[DATA]", a heading and
L data lines "freq,level,flag" at F, F+1, ... kHz (F = 1952000 by default, so
the window's default frequencies 1952008..1952017 sit near the top of the data
section), then "[END]". Lines end in CR LF.

The workloads:
    W-A, W-B: --files 20000 --lines 1001    (about 400 MB)
    W-C:      --files 100000 --lines 50

A folder made earlier with the same parameters is left as it is (the
parameters are kept in DIR/.bench-params); otherwise the time-stamp files in
DIR are replaced. The values are pseudo-random with a fixed seed, drawn from
a pool of data sections so that generation runs at the speed of the disk.
"""

import argparse
import datetime
import math
import os
import random
import re
import sys
import time

FIRST = datetime.datetime(2011, 7, 8, 10, 0, 0)
POOL = 97  # distinct data sections; file k uses section (k * 31) % POOL
PARAMS_FILE = ".bench-params"
STAMP_NAME = re.compile(r"^[0-9]{14}\.csv$")


def data_sections(lines, first_freq, seed):
    """POOL data sections (bytes), each `lines` lines, plus the [END] line."""
    rng = random.Random(seed)
    carrier = first_freq + 12
    sections = []
    for k in range(POOL):
        fade = 6.0 * math.sin(k / 7.0)
        out = []
        for i in range(lines):
            freq = first_freq + i
            floor = -96.0 + rng.gauss(0, 1.6)
            signal = -58.0 + fade - 2.2 * (freq - carrier) ** 2
            value = max(floor, signal)
            out.append("%d,%.2f,%d\r\n" % (freq, value, 1 if value > -70.0 else 0))
        out.append("[END]\r\n")
        sections.append("".join(out).encode("ascii"))
    return sections


def header(written, first_freq, lines):
    center = first_freq + lines // 2
    return ("Model,NOLVAR-20\r\n"
            "Serial,NV20-110347\r\n"
            "Firmware,2.04\r\n"
            "Write,%04d,%02d,%02d,%02d,%02d,%02d\r\n"
            "Site,Tokyo-Kita\r\n"
            "Center(kHz),%d\r\n"
            "Span(kHz),%d\r\n"
            "RBW(kHz),1\r\n"
            "Points,%d\r\n"
            "[DATA]\r\n"
            "Freq(kHz),Level(dBm),Flag\r\n" % (
                written.year, written.month, written.day, written.hour,
                written.minute, written.second, center, lines, lines)).encode("ascii")


def main():
    parser = argparse.ArgumentParser(description="Makes a benchmark data folder.")
    parser.add_argument("--files", type=int, required=True)
    parser.add_argument("--lines", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--first-freq", type=int, default=1952000)
    parser.add_argument("--seed", type=int, default=20110708)
    args = parser.parse_args()
    if args.files < 0 or args.lines < 0:
        parser.error("--files and --lines must not be negative")

    params = "files=%d lines=%d first-freq=%d seed=%d pool=%d\n" % (
        args.files, args.lines, args.first_freq, args.seed, POOL)
    params_path = os.path.join(args.out, PARAMS_FILE)
    try:
        with open(params_path) as f:
            if f.read() == params:
                print("%s: already made (%s)" % (args.out, params.strip()))
                return 0
    except OSError:
        pass

    began = time.monotonic()
    os.makedirs(args.out, exist_ok=True)
    if os.path.exists(params_path):
        os.remove(params_path)
    for name in os.listdir(args.out):
        if STAMP_NAME.match(name):
            os.remove(os.path.join(args.out, name))

    sections = data_sections(args.lines, args.first_freq, args.seed)
    total = 0
    started = FIRST
    minute = datetime.timedelta(minutes=1)
    for k in range(args.files):
        written = started + datetime.timedelta(seconds=50 + k % 7)
        content = header(written, args.first_freq, args.lines) + sections[(k * 31) % POOL]
        with open(os.path.join(args.out, started.strftime("%Y%m%d%H%M%S.csv")), "wb") as f:
            f.write(content)
        total += len(content)
        started += minute

    with open(params_path, "w") as f:
        f.write(params)
    print("%s: %d files, %.1f MB in %.1f s" % (
        args.out, args.files, total / 1e6, time.monotonic() - began))
    return 0


if __name__ == "__main__":
    sys.exit(main())
