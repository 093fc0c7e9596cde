#!/usr/bin/python3
"""Differential test: the batch converter against the reference model.

For each seed, makes a random folder full of edge cases, converts it with
several random option sets, each with --jobs=1 and --jobs=3, and compares the
exit status and the table byte for byte with nolvar_ref. Also checks that a
refused run touches nothing, that a run leaves no stray file in ConvFile, and
that stdout names the table.

The command line takes only 14-digit times: an odd time text there is refused
(exit 2, nothing touched), and reaches the conversion through a parameter
file instead, which keeps the window's reading of any text (unless the text
holds a CR or LF, which a parameter file cannot carry).

    differential_test.py --converter PATH [--seeds N] [--first-seed S]
                         [--options-per-seed K] [--keep]

Exit status 0 when every case agrees, 1 otherwise (each mismatch is printed
with its seed, options and first differing line, and how to replay it).
"""

import argparse
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import gen_edge_folder  # noqa: E402
import nolvar_ref  # noqa: E402

JOBS = (1, 3)
RUN_TIMEOUT = 120
TIME_TEXT = re.compile(rb"[0-9]{14}")  # a time as the command line takes it


def conv_file_state(folder):
    """Snapshot of <folder>/ConvFile: None when absent, b"<file>" + bytes
    when it is a file, else {name: bytes} of its entries."""
    path = os.path.join(folder, b"ConvFile")
    if not os.path.lexists(path):
        return None
    if not os.path.isdir(path):
        with open(path, "rb") as f:
            return b"<file>" + f.read()
    state = {}
    for name in os.listdir(path):
        p = os.path.join(path, name)
        if os.path.isfile(p):
            with open(p, "rb") as f:
                state[name] = f.read()
        else:
            state[name] = b"<not a file>"
    return state


def first_difference(expected, actual):
    exp_lines = expected.split(b"\r\n")
    act_lines = actual.split(b"\r\n")
    for i in range(max(len(exp_lines), len(act_lines))):
        e = exp_lines[i] if i < len(exp_lines) else None
        a = act_lines[i] if i < len(act_lines) else None
        if e != a:
            return "line %d:\n  reference: %r\n  converter: %r" % (i + 1, e, a)
    return "same lines, different bytes (%d vs %d)" % (len(expected), len(actual))


def short(b, limit=300):
    r = repr(b)
    return r if len(r) <= limit else r[:limit] + "..."


class Checker:
    def __init__(self, converter):
        self.converter = converter
        self.failures = 0
        self.runs = 0

    def fail(self, seed, options, text):
        self.failures += 1
        print("MISMATCH seed=%d options: %s\n  %s" % (seed, options.describe(), text))
        print("  replay: %s --converter %s --first-seed %d --seeds 1 --keep" % (
            os.path.abspath(__file__), self.converter, seed))
        sys.stdout.flush()

    def refuses_time(self, seed, folder, options):
        """The command line refuses an odd time text: exit 2, ConvFile as it was."""
        before = conv_file_state(folder)
        argv = [os.fsencode(self.converter), b"--folder=" + folder] + options.args()
        self.runs += 1
        proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=RUN_TIMEOUT)
        if proc.returncode != 2 or "YYYYMMDDhhmmss" not in proc.stderr.decode(errors="replace"):
            self.fail(seed, options, "an odd time text: exit %d (want 2), stderr %s" % (
                proc.returncode, short(proc.stderr)))
        elif conv_file_state(folder) != before:
            self.fail(seed, options, "a refused time text changed ConvFile")

    def run_case(self, seed, folder, options, expected):
        out_name = nolvar_ref.DEFAULT_OUT if options.out is None else options.out
        table_name = out_name + b".csv"
        before = conv_file_state(folder)
        argv = [os.fsencode(self.converter), b"--folder=" + folder] + options.args()
        odd = [t for t in (options.start, options.end) if t is not None and not TIME_TEXT.fullmatch(t)]
        if odd:
            if options.jobs == JOBS[0]:
                self.refuses_time(seed, folder, options)
            if any(b"\r" in t or b"\n" in t for t in odd):
                return
            params = folder + b".params.txt"
            with open(params, "wb") as f:
                f.write(b"/\r\n" + folder + b"\r\n" +
                        (nolvar_ref.DEFAULT_START if options.start is None else options.start) + b"," +
                        (nolvar_ref.DEFAULT_END if options.end is None else options.end) + b"\r\n" +
                        b"".join(f + b"\r\n" for f in nolvar_ref.DEFAULT_FREQS))
            argv = [os.fsencode(self.converter), b"--folder=" + folder, b"--params=" + params]
            argv += options.args(times=False)
        self.runs += 1
        try:
            proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail(seed, options, "converter did not finish in %d s" % RUN_TIMEOUT)
            return
        after = conv_file_state(folder)
        want_status = 0 if expected.status == "done" else 1
        if proc.returncode != want_status:
            self.fail(seed, options, "exit status %d, reference says %s (%s)\n  stderr: %s" % (
                proc.returncode, expected.status, expected.message, short(proc.stderr)))
            return

        if expected.status == "refused":
            if after != before:
                self.fail(seed, options, "a refused run changed ConvFile")
            return
        if expected.status == "failed":
            # The output folder may have been made; no file in it may change.
            if isinstance(before, dict) or before is None:
                if (after or {}) != (before or {}):
                    self.fail(seed, options, "a failed run changed ConvFile's files")
            elif after != before:
                self.fail(seed, options, "a failed run changed the ConvFile file")
            return

        # Done: one table replaced or added, nothing else, no temporary left.
        if not isinstance(after, dict):
            self.fail(seed, options, "no ConvFile folder after a finished run")
            return
        wanted = dict(before or {})
        wanted[table_name] = expected.table
        stray = sorted(set(after) - set(wanted))
        if stray:
            self.fail(seed, options, "stray files in ConvFile: %r" % stray)
        for name in sorted(set(wanted) - {table_name}):
            if after.get(name) != wanted[name]:
                self.fail(seed, options, "ConvFile/%r changed" % name)
        actual = after.get(table_name)
        if actual is None:
            self.fail(seed, options, "no table %r" % table_name)
            return
        if actual != expected.table:
            self.fail(seed, options, first_difference(expected.table, actual))
        table_path = os.path.join(folder, b"ConvFile", table_name)
        lines = proc.stdout.splitlines()
        if len(lines) != 1 or not os.path.exists(lines[0]) or not os.path.samefile(
                lines[0], table_path):
            self.fail(seed, options, "stdout does not name the table: %s" % short(proc.stdout))

    def run_seed(self, seed, workdir, per_seed):
        folder = os.fsencode(os.path.join(workdir, "seed%d" % seed))
        info = gen_edge_folder.generate(seed, folder)
        rng = random.Random(seed * 1000003 + 17)
        for _ in range(per_seed):
            options = gen_edge_folder.random_options(rng, info)
            expected = nolvar_ref.convert(
                folder,
                nolvar_ref.DEFAULT_START if options.start is None else options.start,
                nolvar_ref.DEFAULT_END if options.end is None else options.end,
                nolvar_ref.DEFAULT_FREQS if options.freq is None
                else options.freq + [b""] * (20 - len(options.freq)),
                nolvar_ref.DEFAULT_OUT if options.out is None else options.out)
            for jobs in JOBS:
                options.jobs = jobs
                self.run_case(seed, folder, options, expected)
        return folder

    def usage_checks(self, workdir):
        """Usage errors exit 2 and touch nothing."""
        folder = os.path.join(workdir, "usage")
        os.makedirs(folder)
        cases = [
            ["--freq=" + ",".join(["1952008"] * 21)],
            [],  # --folder missing
        ]
        for extra in cases:
            argv = [self.converter] + ([] if extra == [] else ["--folder=" + folder]) + extra
            self.runs += 1
            proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=RUN_TIMEOUT)
            if proc.returncode != 2 or os.path.exists(os.path.join(folder, "ConvFile")):
                self.failures += 1
                print("MISMATCH usage %s: exit %d (want 2), stderr %s" % (
                    shlex.join(extra), proc.returncode, short(proc.stderr)))


def main():
    parser = argparse.ArgumentParser(description="Converter against the reference model.")
    parser.add_argument("--converter", required=True, help="path of nolvar-convert")
    parser.add_argument("--seeds", type=int, default=60)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--options-per-seed", type=int, default=3)
    parser.add_argument("--keep", action="store_true", help="keep the generated folders")
    args = parser.parse_args()

    if not os.access(args.converter, os.X_OK):
        print("differential_test: %s is not executable" % args.converter)
        return 1
    began = time.monotonic()
    workdir = tempfile.mkdtemp(prefix="nolvar-diff-")
    checker = Checker(os.path.abspath(args.converter))
    try:
        checker.usage_checks(workdir)
        for seed in range(args.first_seed, args.first_seed + args.seeds):
            folder = checker.run_seed(seed, workdir, args.options_per_seed)
            if not args.keep:
                shutil.rmtree(folder)
    finally:
        if args.keep:
            print("folders kept in %s" % workdir)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    print("%d seeds, %d converter runs, %d mismatches, %.1f s" % (
        args.seeds, checker.runs, checker.failures, time.monotonic() - began))
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
