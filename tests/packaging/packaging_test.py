#!/usr/bin/python3
"""Tests of what the Linux package ships beside the programs: the manual
pages agree with the converter's own options, defaults and version; the
sample folder converts to the table that the package test expects; the
menu entry is valid.

    packaging_test.py --converter PATH --source DIR --version X.YY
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

MAN_PAGES = ["docs/man/nolvar-convert.1", "docs/man/ja/nolvar-convert.1"]
OPTIONS_SECTION = re.compile(r"^\.SH (OPTIONS|オプション)\s*$")


def source(path):
    return os.path.join(ARGS.source, path)


def converter(*args, cwd=None):
    p = subprocess.run([ARGS.converter, *args], capture_output=True, cwd=cwd, timeout=60)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def help_options():
    """The options and the default values that --help names."""
    code, out, err = converter("--help")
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
        options, _ = help_options()
        self.assertIn("--folder", options)
        for page in MAN_PAGES:
            with self.subTest(page=page):
                self.assertEqual(man_options(man_text(page)), options)

    def test_defaults_are_the_converters(self):
        _, defaults = help_options()
        self.assertIn("20110101000000", defaults)
        for page in MAN_PAGES:
            text = man_text(page)
            for value in defaults:
                with self.subTest(page=page, value=value):
                    self.assertIn(value, text)

    def test_version_is_the_programs(self):
        code, out, _ = converter("--version")
        self.assertEqual((code, out.strip()), (0, "nolvar-convert (V%s)" % ARGS.version))
        pages = MAN_PAGES + ["docs/man/%s.1" % p for p in ("NolvarFileConvert", "ja/NolvarFileConvert",
                                                           "NolvarTrendView", "ja/NolvarTrendView")]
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
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])
