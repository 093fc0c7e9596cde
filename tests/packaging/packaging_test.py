#!/usr/bin/python3
"""Tests of what the Linux package ships beside the programs: the manual
pages of the batch programs agree with their own options, defaults and
versions; the sample folder converts to the table that the package test
expects; the menu entry is valid.

    packaging_test.py --converter PATH --occupancy PATH --source DIR --version X.YY
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None  # set from the command line

BATCH_PROGRAMS = ("nolvar-convert", "nolvar-occupancy")
OPTIONS_SECTION = re.compile(r"^\.SH (OPTIONS|オプション)\s*$")


def source(path):
    return os.path.join(ARGS.source, path)


def man_pages(program):
    return ["docs/man/%s.1" % program, "docs/man/ja/%s.1" % program]


def run(program, *args, cwd=None):
    path = {"nolvar-convert": ARGS.converter, "nolvar-occupancy": ARGS.occupancy}[program]
    p = subprocess.run([path, *args], capture_output=True, cwd=cwd, timeout=60)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def converter(*args, cwd=None):
    return run("nolvar-convert", *args, cwd=cwd)


def help_options(program):
    """The options and the default values that the program's --help names."""
    code, out, err = run(program, "--help")
    assert code == 0, err
    options = set()
    for line in out.splitlines():
        m = re.match(r"\s+(-\w,)?(--[\w-]+)", line)
        if m:
            options.add(m.group(2))
            if m.group(1):
                options.add(m.group(1)[:-1])
    return options, set(re.findall(r"既定: (\d{8,}|[A-Za-z]\w+)", out))


def man_text(path):
    with open(source(path), encoding="utf-8") as f:
        return f.read().replace("\\-", "-")


def man_options(text):
    """The options that the tags of the options section name."""
    options = set()
    lines = text.splitlines()
    inside = False
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            inside = bool(OPTIONS_SECTION.match(line))
        elif inside and line == ".TP":
            options.update(re.findall(r"(?<![\w-])(--?[\w][\w-]*)", lines[i + 1]))
    return options


class ManualPages(unittest.TestCase):
    def test_every_option_is_documented_and_no_other(self):
        for program in BATCH_PROGRAMS:
            options, _ = help_options(program)
            self.assertIn("--folder", options)
            for page in man_pages(program):
                with self.subTest(page=page):
                    self.assertEqual(man_options(man_text(page)), options)

    def test_defaults_are_the_programs(self):
        for program in BATCH_PROGRAMS:
            _, defaults = help_options(program)
            self.assertIn("20110101000000", defaults)
            for page in man_pages(program):
                text = man_text(page)
                for value in defaults:
                    with self.subTest(page=page, value=value):
                        self.assertIn(value, text)

    def test_version_is_the_programs(self):
        pages = ["docs/man/%s.1" % p for p in ("NolvarFileConvert", "ja/NolvarFileConvert",
                                               "NolvarTrendView", "ja/NolvarTrendView")]
        for program in BATCH_PROGRAMS:
            code, out, _ = run(program, "--version")
            self.assertEqual((code, out.strip()), (0, "%s (V%s)" % (program, ARGS.version)))
            pages += man_pages(program)
        for page in pages:
            with self.subTest(page=page):
                th = man_text(page).splitlines()[0]
                self.assertIn('"nolvar-file-convert %s"' % ARGS.version, th)


class SampleTable(unittest.TestCase):
    """examples/sample-table.csv is what the package test compares with."""

    def test_sample_folder_converts_to_the_expected_table(self):
        with open(source("examples/sample-table.csv"), "rb") as f:
            expected = f.read()
        with tempfile.TemporaryDirectory() as tmp:
            folder = os.path.join(tmp, "sample-data")
            shutil.copytree(source("examples/sample-data"), folder,
                            ignore=shutil.ignore_patterns("ConvFile"))
            code, out, err = converter("--folder", folder)
            self.assertEqual(code, 0, err)
            table = os.path.join(folder, "ConvFile", "ConvFile110708100149.csv")
            self.assertEqual(out, table + "\n")
            with open(table, "rb") as f:
                self.assertEqual(f.read(), expected)
            model = subprocess.run(
                [sys.executable, source("tests/reference/nolvar_ref.py"), "--folder",
                 source("examples/sample-data")], capture_output=True, timeout=60)
            self.assertEqual(model.returncode, 0, model.stderr)
            self.assertEqual(model.stdout, expected)


class MenuEntry(unittest.TestCase):
    def test_desktop_entry_is_valid(self):
        validate = shutil.which("desktop-file-validate")
        if validate is None:
            self.skipTest("desktop-file-validate is missing (package desktop-file-utils)")
        for entry in ("nolvar-file-convert.desktop", "nolvar-trend-view.desktop"):
            with self.subTest(entry=entry):
                p = subprocess.run([validate, source("packaging/linux/" + entry)],
                                   capture_output=True, text=True)
                self.assertEqual((p.returncode, p.stdout + p.stderr), (0, ""))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--converter", required=True)
    parser.add_argument("--occupancy", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])
