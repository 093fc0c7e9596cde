"""End-to-end tests of nolvar-convert: options, tables, exit status, messages."""
import atexit
import os
import re
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unicodedata
import unittest

TOOL = None  # set from the command line

HEADER = (b"Write Time,,,,,            ,Frequency(kHz)\r\n"
          b"Year,Month,Day,Time,Min,Sec,1952008,1952009,1952010,1952011,1952012,1952013,"
          b"1952014,1952015,1952016,1952017,1952017,1952017,1952017,1952017,1952017,1952017,"
          b"1952017,1952017,1952017,1952017\r\n")


def meas(write, first, count, value=lambda f: f / 1000.0):
    lines = [b"Model,NOLVAR-20", write, b"[DATA]", b"Freq(kHz),Level(dBm),Flag"]
    lines += [b"%d,%s,0" % (f, repr(value(f)).encode()) for f in range(first, first + count)]
    return b"\r\n".join(lines) + b"\r\n"


def run(*args, cwd=None, preexec_fn=None):
    tool = tool_for_nobody() if preexec_fn is as_nobody else TOOL
    p = subprocess.run([tool, *args], capture_output=True, cwd=cwd, timeout=120,
                       preexec_fn=preexec_fn)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


NOBODY = 65534


def as_nobody():
    """For preexec_fn: the tool runs as user and group 65534, for whom permission bits count."""
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


_nobody_tool = None


def tool_for_nobody():
    """The tool where user 65534 may run it: the tool itself, or a copy in a folder open to
    everyone when the build lies below one closed to others (a clone in /root)."""
    global _nobody_tool
    if _nobody_tool is None:
        try:
            subprocess.run([TOOL, "--version"], preexec_fn=as_nobody, capture_output=True,
                           timeout=120)
            _nobody_tool = TOOL
        except PermissionError:
            folder = tempfile.mkdtemp()
            atexit.register(shutil.rmtree, folder, True)
            os.chmod(folder, 0o755)
            _nobody_tool = os.path.join(folder, os.path.basename(TOOL))
            shutil.copy2(TOOL, _nobody_tool)
    return _nobody_tool


def unprivileged(test):
    """How `test` runs the tool so that permission bits stop it: as itself when it is not
    root, else as user 65534 (skipping the test where the system refuses that)."""
    if os.geteuid() != 0:
        return None
    try:
        subprocess.run(["true"], preexec_fn=as_nobody, check=True)
    except (OSError, subprocess.SubprocessError) as e:
        test.skipTest("root here, and it cannot run the tool as user %d: %s" % (NOBODY, e))
    return as_nobody


class Folder:
    def __init__(self, files):
        self.tmp = tempfile.TemporaryDirectory()  # removed with the object
        self.path = self.tmp.name
        for name, data in files.items():
            with open(os.path.join(self.path, name), "wb") as f:
                f.write(data)

    def table(self, name="ConvFile110708100149"):
        with open(os.path.join(self.path, "ConvFile", name + ".csv"), "rb") as f:
            return f.read()

    def conv_entries(self):
        return sorted(os.listdir(os.path.join(self.path, "ConvFile")))


def sample_folder():
    return Folder({
        "20110708100149.csv": meas(b"Write,2011,07,08,10,01,49", 1952000, 30),
        "20110708100250.csv": meas(b"Write,2011,07,08,10,02,50", 1952010, 3, lambda f: -85.5),
        "20110708100351.xml": b"<xml/>",
        "readme.txt": b"not listed",
    })


class Conversion(unittest.TestCase):
    def test_default_boxes_give_the_expected_table(self):
        d = sample_folder()
        code, out, err = run("--folder", d.path)
        self.assertEqual(code, 0, err)
        self.assertEqual(out, os.path.join(d.path, "ConvFile", "ConvFile110708100149.csv") + "\n")
        self.assertEqual(err, "nolvar-convert: 完了しました！\n"  # no progress bar off a terminal
                              "nolvar-convert: 書き込んだ行 2、値のないファイル 0、読まなかった項目 1\n")
        row1 = (b"2011,07,08,10,01,49,1952.008,1952.009,1952.01,1952.011,1952.012,1952.013,"
                b"1952.014,1952.015,1952.016,1952.017, , , , , , , , , , \r\n")
        row2 = b"2011,07,08,10,02,50, , ,-85.5,-85.5,-85.5" + b", " * 15 + b"\r\n"
        self.assertEqual(d.table(), HEADER + row1 + row2)
        self.assertEqual(d.conv_entries(), ["ConvFile110708100149.csv"])

    def test_options_choose_window_boxes_and_name(self):
        d = sample_folder()
        code, out, err = run("--folder=" + d.path, "--start=20110708100200", "--end", "20110708100300",
                             "--freq=1952012,,1952010", "--out=result")
        self.assertEqual(code, 0, err)
        # Slots are filled in slot order: 1952010 (slot 2) matches first, after
        # which the data line of 1952012 finds no later slot.
        self.assertEqual(d.table("result"),
                         b"Write Time,,,,,            ,Frequency(kHz)\r\n"
                         b"Year,Month,Day,Time,Min,Sec,1952012,,1952010" + b"," * 17 + b"\r\n"
                         b"2011,07,08,10,02,50, , ,-85.5" + b", " * 17 + b"\r\n")

    def test_empty_and_dash_values_are_values(self):
        d = sample_folder()
        code, out, _ = run("--folder", d.path, "--out=", "--freq", "-1")
        self.assertEqual(code, 0)
        self.assertTrue(out.endswith("/ConvFile/.csv\n"))
        self.assertEqual(d.table(""), b"")  # -1 never matches a data line
        # "-5" is the value of --start, refused as a time, not taken for an option.
        code, out, err = run("--folder", d.path, "--start", "-5")
        self.assertEqual((code, out), (2, ""))
        self.assertIn("--start の値「-5」は時刻ではありません", err)

    def test_parallel_and_sequential_tables_are_identical(self):
        files = {"2011070810%04d.csv" % i: meas(b"Write,2011,07,08,10,%02d,%02d" % (i // 60, i % 60),
                                                1952000 + i % 13, 20)
                 for i in range(200)}
        files["2011070810%04d.csv" % 7] = b"no write line\r\n[DATA]\r\nh\r\n1952010,1,0\r\n"
        d = Folder(files)
        tables = []
        for options in (["--jobs", "1"], ["--jobs", "2"], ["--jobs", "5"], ["--io-depth", "16"],
                        ["--jobs", "1", "--io-depth", "3"]):
            code, _, err = run("--folder", d.path, *options)
            self.assertEqual(code, 0, err)
            tables.append(d.table())
        for table in tables[1:]:
            self.assertEqual(table, tables[0])


class Refusals(unittest.TestCase):
    def check(self, args, code, message, folder=None):
        d = folder or sample_folder()
        got, out, err = run("--folder", d.path, *args)
        self.assertEqual(got, code, err)
        self.assertEqual(out, "")
        self.assertIn(message, err)
        self.assertNotIn("完了しました", err)
        return d

    def test_refused_runs_touch_nothing(self):
        cases = [
            (["--start", "20110708100300", "--end", "20110708100200"], "nolvar-convert: 時間が逆です！"),
            (["--freq=5,x"], "nolvar-convert: 周波数2番目の指定が数値でないか範囲外です！"),
            (["--freq=99999999999"], "周波数1番目"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                d = self.check(args, 1, message)
                self.assertFalse(os.path.exists(os.path.join(d.path, "ConvFile")))

    def test_output_that_cannot_be_created(self):
        d = sample_folder()
        with open(os.path.join(d.path, "ConvFile"), "wb") as f:
            f.write(b"a file in the way")
        self.check([], 1, "nolvar-convert: 出力ファイルを作成できません！", d)

    def test_output_name_that_is_a_folder_keeps_it(self):
        d = sample_folder()
        os.makedirs(os.path.join(d.path, "ConvFile", "x.csv"))
        self.check(["--out", "x"], 1, "出力ファイルを作成できません！", d)
        self.assertEqual(d.conv_entries(), ["x.csv"])

    def test_missing_folder(self):
        got, out, err = run("--folder", "/nonexistent/folder")
        self.assertEqual((got, out), (1, ""))
        self.assertEqual(err, "nolvar-convert: フォルダがありません！\n")

    def test_a_folder_that_cannot_be_listed_says_why(self):
        d = sample_folder()
        os.chmod(d.path, 0o755)  # reachable by the user the tool may run as
        locked = os.path.join(d.path, "locked")
        os.mkdir(locked)
        os.chmod(locked, 0o300)  # may be entered, not read
        a_file = os.path.join(d.path, "20110708100149.csv")
        params = os.path.join(d.path, "p.txt")
        with open(params, "wb") as f:
            f.write(b"/\r\n" + locked.encode() + b"\r\n")
        cases = [
            (["--folder", locked], "フォルダを読めません！ %s: Permission denied" % locked),
            (["--params", params], "フォルダを読めません！ %s: Permission denied" % locked),
            (["--folder", a_file], "フォルダではありません！ %s" % a_file),
            (["--folder", os.path.join(a_file, "x")], "フォルダがありません！"),
        ]
        user = unprivileged(self)
        for args, message in cases:
            with self.subTest(args=args):
                got, out, err = run(*args, preexec_fn=user)
                self.assertEqual((got, out, err), (1, "", "nolvar-convert: %s\n" % message))

    def test_usage_errors_say_what_is_wrong_in_japanese(self):
        d = sample_folder()
        cases = [
            (["--bogus"], "不明なオプションです: --bogus"),
            (["--folder", d.path, "stray"], "オプションでない引数です: stray"),
            ([], "--folder (または --params) でフォルダを指定してください"),
            (["--folder"], "--folder に値がありません"),
            (["--folder", d.path, "--out", "a", "--out", "b"], "--out は1回だけ指定できます"),
            (["--folder", d.path, "--freq=" + ",".join("1" * 21)], "--freq に指定できる周波数は20個までです"),
            (["--folder", d.path, "--jobs", "x"], "--jobs の値「x」は0～4294967295の整数ではありません"),
            (["--folder", d.path, "--jobs", "4294967296"],
             "--jobs の値「4294967296」は0～4294967295の整数ではありません"),
            (["--folder", d.path, "--io-depth", "-1"], "--io-depth の値「-1」は0～4294967295の整数ではありません"),
            (["--folder", d.path, "--follow=x"], "--follow の値が正しくありません"),
            (["--folder", d.path, "--interval", "5"], "--interval は --follow と一緒に指定してください"),
            # A day at most: 1e19 s once overflowed the sleep and took rounds back to back.
            *[(["--folder", d.path, "--follow", "--interval", v], "--interval の値「%s」は0.01～86400の秒数ではありません" % v)
              for v in ("0", "0.001", "86401", "1e19", "nan", "inf", "-1", "x", "")],
            # On the command line a time is 14 digits: "2011" was once read as the number 2011,
            # which let every file in, and "2011-07-08T10:20" as 2011, "時間が逆です！".
            *[(["--folder", d.path, option, v],
               "%s の値「%s」は時刻ではありません: YYYYMMDDhhmmss の14桁の数字で指定してください" % (option, v))
              for option, v in (("--start", "abc"), ("--start", "2011"), ("--end", "2011-07-08T10:20"),
                                ("--start", ""), ("--end", "201107081020000"), ("--start", " 20110708102000"))],
            (["--folder", d.path, "--report="], "--report の値が空です: ファイル名を指定してください"),
            (["--folder", d.path, "--save-params", ""], "--save-params の値が空です: ファイル名を指定してください"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                got, out, err = run(*args)
                self.assertEqual((got, out), (2, ""))
                # Errors of the options' form point to --help; those of their meaning do not.
                meaning = message.startswith(("--folder (", "--freq に"))
                tail = "" if meaning else "使い方は nolvar-convert --help を参照してください。\n"
                self.assertEqual(err, "nolvar-convert: %s\n%s" % (message, tail))
        self.assertFalse(os.path.exists(os.path.join(d.path, "ConvFile")))

    def test_the_interval_limits_are_taken(self):
        d = sample_folder()
        for interval in ("0.01", "86400"):
            with self.subTest(interval=interval):
                p = subprocess.Popen([TOOL, "--folder", d.path, "--follow", "--interval", interval],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.assertTrue(p.stdout.readline().endswith(b".csv\n"))  # the first run is done
                p.send_signal(signal.SIGTERM)
                _, err = p.communicate(timeout=60)
                self.assertEqual(p.returncode, 0, err.decode())


def start_on_terminal(*args):
    """Starts the tool with stderr on a pseudo-terminal; returns the process and the terminal."""
    master, slave = os.openpty()
    p = subprocess.Popen([TOOL, *args], stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    return p, master


def read_terminal(master, shown, until=None, timeout=120):
    """Reads the terminal until its text, after `shown`, matches the pattern `until`, or
    until it closes with the tool's end when `until` is None, or until the time runs out
    (which the caller's assertions then show); returns all it has read."""
    deadline = time.monotonic() + timeout
    while until is None or not re.search(until, shown.decode(errors="replace")):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            break
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closed with the tool's end
            break
        if not chunk:
            break
        shown += chunk
    return shown


def terminal_text(p, master, shown=b""):
    """Waits for the tool's end; returns its status and what its terminal got (after
    `shown`, read already)."""
    shown = read_terminal(master, shown)
    os.close(master)
    return p.wait(timeout=120), shown.decode(errors="replace")


def run_on_terminal(*args):
    return terminal_text(*start_on_terminal(*args))


class Terminal(unittest.TestCase):
    def test_progress_bar_counts_the_entries(self):
        d = sample_folder()
        code, shown = run_on_terminal("--folder", d.path)
        self.assertEqual(code, 0, shown)
        self.assertIn("[" + "#" * 30 + "] 3/3 ", shown)  # the last draw: every entry, whole bar
        self.assertIn(" files/s", shown)
        self.assertIn("\r\nnolvar-convert: 完了しました！\r\n", shown)  # on a line of its own


class Report(unittest.TestCase):
    def test_report_says_what_became_of_every_entry(self):
        head = b"Model,NOLVAR-20\r\nWrite,2011,07,08,10,00,00\r\n[DATA]\r\nFreq(kHz),Level(dBm),Flag\r\n"
        # (name, contents, the report's line for it), in list order; the data
        # lines of `head` start at line 5.
        cases = [
            ("2,2.csv", head, '"2,2.csv",時間範囲外,'),
            ("20100101000000.csv", head, "20100101000000.csv,時間範囲外,"),
            ("20110708100000.csv", head + b"1952008,1.5,0\r\n", "20110708100000.csv,行を書き込み,"),
            ("20110708100100.csv", b"Write,2011,07,08,10,01,00\r\n1952008,1,0\r\n",
             "20110708100100.csv,値なし,[DATA 行がない"),
            ("20110708100200.csv", b"Write,2011,07,08,10,02,00\r\n[DATA]\r\n",
             "20110708100200.csv,値なし,[DATA 行の直後でファイルが終わる"),
            ("20110708100300.csv", head + b"1952000,1,0\r\nabc,1,0\r\n",
             "20110708100300.csv,値なし,6行目: 周波数が数値でないか範囲外"),
            ("20110708100400.csv", head + b"1952008,,0\r\n",
             "20110708100400.csv,値なし,5行目: 選択周波数の値が空か数値でない"),
            ("20110708100500.csv", head + b"1952000,1,0\r\n1952100,1,0\r\n",
             "20110708100500.csv,値なし,選択周波数の行がない"),
            ("20110708100600.csv", None, "20110708100600.csv,値なし,1行目: 読み込みエラー: Input/output error"),
            # The frequency is fine; the second comma lies beyond what a line can be split at.
            ("20110708100610.csv", head + b"1952008," + b"1" * 40000 + b",0\r\n",
             "20110708100610.csv,値なし,5行目: カンマが32767バイト目より後にあり行を分けられない"),
            # The data section is there, but LF alone ends no line: the file is one line.
            ("20110708100620.csv", head.replace(b"\r\n", b"\n") + b"1952008,1.5,0\n",
             "20110708100620.csv,値なし,1行目: LF だけの行末は行の区切りにならない (行末は CR LF か CR)"),
            # Names that are not UTF-8 are escaped in the UTF-8 report; so is a backslash.
            ("20110708100630\udcff\udc80.csv", head + b"1952008,1.5,0\r\n",
             "20110708100630\\xFF\\x80.csv,行を書き込み,"),
            ("20110708100640\\x41.csv", head + b"1952008,1.5,0\r\n", "20110708100640\\\\x41.csv,行を書き込み,"),
            # A row whose reading stopped early: the values after that line are blank.
            ("20110708100650.csv", head + b"1952008,1.5,0\r\n1952009,x,0\r\n1952010,2,0\r\n",
             "20110708100650.csv,行を書き込み,6行目: 選択周波数の値が空か数値でない"),
            ("20110708100700.xml", b"<xml/>", "20110708100700.xml,名前が測定ファイルでない,"),
            ("21001231235960.csv", head, "21001231235960.csv,時間範囲外,"),
            ("21010101000000.csv", head, "21010101000000.csv,読まず(変換は終了済み),"),
        ]
        d = Folder({name: data for name, data, _ in cases if data is not None})
        os.symlink("/proc/self/mem", os.path.join(d.path, "20110708100600.csv"))  # EIO when read
        out = tempfile.TemporaryDirectory()
        report = os.path.join(out.name, "report.csv")
        code, _, err = run("--folder", d.path, "--report", report)
        self.assertEqual(code, 0, err)
        with open(report, "rb") as f:
            text = f.read().decode("utf-8")  # strict: every byte is UTF-8
        lines = ["\ufeffファイル名,結果,理由"] + [line for _, _, line in cases]
        self.assertEqual(text, "\r\n".join(lines) + "\r\n")
        self.assertTrue(err.endswith(
            "nolvar-convert: 書き込んだ行 4、値のないファイル 8、読まなかった項目 5\n"), err)

        # Without --report the summary says where to learn why.
        code, _, err = run("--folder", d.path)
        self.assertIn("値のないファイル 8、読まなかった項目 5 (値のない理由は --report FILE で確かめられます)\n",
                      err)

    def test_a_file_that_cannot_be_opened_gets_the_systems_reason(self):
        d = sample_folder()
        os.chmod(d.path, 0o777)  # ConvFile is made by the user the tool runs as
        os.chmod(os.path.join(d.path, "20110708100149.csv"), 0)
        report = os.path.join(d.path, "report.csv")
        code, _, err = run("--folder", d.path, "--report", report, preexec_fn=unprivileged(self))
        self.assertEqual(code, 0, err)
        with open(report, encoding="utf-8-sig") as f:
            self.assertEqual(f.read().splitlines()[1:3], [
                "20110708100149.csv,開けない,Permission denied",
                "20110708100250.csv,行を書き込み,"])

    def test_a_report_that_cannot_be_written_fails_the_run(self):
        d = sample_folder()
        report = os.path.join(d.path, "missing", "report.csv")
        code, out, err = run("--folder", d.path, "--report", report)
        self.assertEqual(code, 1)
        self.assertIn("nolvar-convert: 報告ファイルを書き込めません！ %s: No such file or directory\n" % report,
                      err)


class Outputs(unittest.TestCase):
    """A run writes its table and companions together, or nothing; and only regular files."""

    def setUp(self):
        self.d = sample_folder()
        code, _, err = run("--folder", self.d.path)  # an older table, to be kept
        self.assertEqual(code, 0, err)
        self.older = self.d.table()
        self.out = tempfile.TemporaryDirectory()
        self.table = os.path.join(self.d.path, "ConvFile", "ConvFile110708100149.csv")

    def assert_nothing_changed(self, err):
        self.assertNotIn("完了しました", err)
        self.assertEqual(self.d.table(), self.older)
        self.assertEqual(self.d.conv_entries(), ["ConvFile110708100149.csv"])

    def test_two_outputs_that_are_one_file_are_refused(self):
        conv = os.path.join(self.d.path, "ConvFile")
        os.symlink(self.table, os.path.join(self.out.name, "link.csv"))
        os.link(self.table, os.path.join(self.out.name, "hard.csv"))
        shared = os.path.join(self.out.name, "shared.txt")
        cases = [  # (options, the two names the message gives)
            (["--report", self.table], ("表", "--report")),
            (["--report", os.path.join(conv, "..", "ConvFile", "ConvFile110708100149.csv")],
             ("表", "--report")),
            (["--report", os.path.join(self.out.name, "link.csv")], ("表", "--report")),
            (["--report", os.path.join(self.out.name, "hard.csv")], ("表", "--report")),
            (["--save-params", self.table], ("表", "--save-params")),
            (["--out", "new", "--report", os.path.join(conv, "new.csv")], ("表", "--report")),
            (["--report", shared, "--save-params", os.path.join(self.out.name, ".", "shared.txt")],
             ("--report", "--save-params")),
        ]
        for args, (first, second) in cases:
            with self.subTest(args=args):
                code, out, err = run("--folder", self.d.path, *args)
                self.assertEqual((code, out), (2, ""), err)
                self.assertRegex(err, "出力ファイルが重なっています！ %s \\(.*\\) と %s \\(.*\\) は同じファイルです"
                                 % (re.escape(first), re.escape(second)))
                self.assert_nothing_changed(err)
                self.assertFalse(os.path.exists(shared))

    def test_devices_fifos_and_sockets_are_never_replaced(self):
        fifo = os.path.join(self.out.name, "fifo")
        os.mkfifo(fifo)
        cases = [["--report", fifo], ["--save-params", fifo]]
        # A copy of /dev/null, where the system lets us make one (root); never
        # the system's own, which a build with this fault would turn into a file.
        device = os.path.join(self.out.name, "null")
        try:
            os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError:
            device = None
        if device:
            os.symlink(device, os.path.join(self.out.name, "null-link"))
            os.symlink(device, os.path.join(self.d.path, "ConvFile", "null.csv"))
            cases += [["--report", device], ["--report", os.path.join(self.out.name, "null-link")],
                      ["--save-params", os.path.join(self.out.name, "null-link")], ["--out", "null"]]
        for args in cases:
            with self.subTest(args=args):
                code, out, err = run("--folder", self.d.path, *args)
                self.assertEqual((code, out), (1, ""), err)
                self.assertIn("通常のファイルではありません", err)
                self.assertNotIn("完了しました", err)
                self.assertEqual(self.d.table(), self.older)
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        if device:
            self.assertTrue(stat.S_ISCHR(os.stat(device).st_mode))
        self.assertEqual(sorted(os.listdir(self.out.name)), ["fifo"] + (["null", "null-link"] if device else []))

    def test_an_output_that_cannot_be_written_changes_nothing(self):
        read_only = os.path.join(self.out.name, "read-only.txt")
        with open(read_only, "wb") as f:
            f.write(b"kept")
        os.chmod(read_only, 0o444)
        report = os.path.join(self.out.name, "report.csv")
        cases = [
            (["--report", os.path.join(self.out.name, "missing", "r.csv")], "報告ファイルを書き込めません！"),
            (["--report", read_only], "報告ファイルを書き込めません！"),
            (["--report", report, "--save-params", read_only], "パラメタファイルを格納できません！"),
            (["--save-params", os.path.join(self.out.name, "missing", "p.txt")],
             "パラメタファイルを格納できません！"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = run("--folder", self.d.path, "--freq=1952010", *args)
                self.assertEqual((code, out), (1, ""), err)
                self.assertIn(message, err)
                self.assert_nothing_changed(err)
                self.assertFalse(os.path.exists(report))
        with open(read_only, "rb") as f:
            self.assertEqual(f.read(), b"kept")

    def test_a_temporary_file_left_by_a_killed_run_is_removed(self):
        conv = os.path.join(self.d.path, "ConvFile")
        left = os.path.join(conv, ".nolvar-0123456789abcdef.tmp")
        with open(left, "wb") as f:
            f.write(b"half a table")
        two_minutes_ago = time.time() - 120
        os.utime(left, (two_minutes_ago, two_minutes_ago))
        code, _, err = run("--folder", self.d.path)
        self.assertEqual(code, 0, err)
        self.assertEqual(self.d.conv_entries(), ["ConvFile110708100149.csv"])


class Follow(unittest.TestCase):
    """--follow: after every round the table is what a full run over the files taken writes."""

    def start(self, d, *args, interval="0.1"):
        self.err = tempfile.TemporaryFile()
        proc = subprocess.Popen([TOOL, "--folder", d.path, "--follow", "--interval", interval, *args],
                                stdout=subprocess.PIPE, stderr=self.err)
        self.addCleanup(self.stop, proc)
        self.assertEqual(proc.stdout.readline().decode(),  # once the first run is done
                         os.path.join(d.path, "ConvFile", "ConvFile110708100149.csv") + "\n")
        return proc

    def stop(self, proc, sig=signal.SIGTERM):
        if proc.poll() is None:
            proc.send_signal(sig)
        code = proc.wait(timeout=60)
        proc.stdout.close()
        return code

    def stderr(self):
        self.err.seek(0)
        return self.err.read().decode()

    @staticmethod
    def full_run(d):
        code, _, err = run("--folder", d.path, "--out", "full")
        assert code == 0, err
        return d.table("full")

    def wait_for(self, d, expected, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if d.table() == expected:
                return
            time.sleep(0.05)
        self.fail("the followed table never became the expected one; stderr:\n" + self.stderr())

    def wait_for_stderr(self, text, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if text in self.stderr():
                return
            time.sleep(0.05)
        self.fail(f"stderr never said {text!r}:\n" + self.stderr())

    def add(self, d, minute, data=None):
        name = "201107081%03d00.csv" % minute
        with open(os.path.join(d.path, name), "wb") as f:
            f.write(data if data is not None else
                    meas(b"Write,2011,07,08,1%d,%02d,00" % (minute // 100, minute % 100),
                         1952000 + minute % 9, 12))
        return name

    def test_rounds_keep_the_table_equal_to_a_full_run(self):
        d = Folder({})
        for minute in (0, 10, 20):
            self.add(d, minute)
        proc = self.start(d, interval="1")  # the growing file below changes far more often
        self.wait_for(d, self.full_run(d))

        for minute in (30, 40):  # files added between rounds
            self.add(d, minute)
        self.wait_for(d, self.full_run(d))

        # A file still being written is not taken, nor any file after it.
        before = d.table()
        whole = meas(b"Write,2011,07,08,10,50,00", 1952000, 30)
        growing = os.path.join(d.path, self.add(d, 50, whole[:60]))
        self.add(d, 60)
        for end in range(70, len(whole), 10):
            with open(growing, "ab") as f:
                f.write(whole[end - 10:end])
            time.sleep(0.02)
            self.assertEqual(d.table(), before)
        with open(growing, "wb") as f:
            f.write(whole)
        self.wait_for(d, self.full_run(d))

        # A late copy that sorts before the files taken: a full run.
        self.add(d, 15)
        self.wait_for(d, self.full_run(d))
        self.wait_for_stderr("表を作り直しました")  # said once the new table stands

        self.assertEqual(self.stop(proc), 0)  # SIGTERM: a clean end
        self.assertEqual(d.table(), self.full_run(d))
        self.assertEqual(d.conv_entries(), ["ConvFile110708100149.csv", "full.csv"])
        self.assertTrue(self.stderr().endswith("nolvar-convert: 追跡を終えました\n"), self.stderr())

    def test_a_file_past_the_end_time_ends_the_following(self):
        d = Folder({})
        self.add(d, 0)
        proc = self.start(d, "--end", "20110708105959")
        self.add(d, 10)
        self.add(d, 100)  # 11:00: past the end
        self.add(d, 20)   # listed after it; never read
        self.assertEqual(proc.wait(timeout=60), 0)
        self.assertTrue(self.stderr().endswith("追跡を終えます\n"), self.stderr())
        code, _, err = run("--folder", d.path, "--out", "full", "--end", "20110708105959")
        self.assertEqual(d.table(), d.table("full"))
        self.stop(proc)

    def test_rounds_show_on_a_terminal(self):
        d = Folder({})
        self.add(d, 0)
        proc, master = start_on_terminal("--folder", d.path, "--follow", "--interval", "0.1")
        shown = read_terminal(master, b"", r"\+0 行")
        self.add(d, 1)
        shown = read_terminal(master, shown, r"\+1 行")
        os.remove(os.path.join(d.path, "20110708100100.csv"))  # gone: the table is made anew
        shown = read_terminal(master, shown, r"作り直し: \d+ 行")  # the round's line, not the reason
        proc.send_signal(signal.SIGINT)
        code, text = terminal_text(proc, master, shown)
        self.assertEqual(code, 0)
        self.assertRegex(text, r"nolvar-convert: \d\d:\d\d:\d\d \+0 行 \(計 1 行\)\r\n")
        self.assertRegex(text, r"nolvar-convert: \d\d:\d\d:\d\d \+1 行 \(計 2 行\)\r\n")
        self.assertRegex(text, r"nolvar-convert: \d\d:\d\d:\d\d 作り直し: 1 行\r\n")
        self.assertTrue(text.endswith("nolvar-convert: 追跡を終えました\r\n"), text[-300:])

    def test_the_report_describes_the_table_after_every_round(self):
        d = Folder({})
        for minute in (0, 10):
            self.add(d, minute)
        out = tempfile.TemporaryDirectory()
        report, full_report = os.path.join(out.name, "r.csv"), os.path.join(out.name, "full.csv")

        def full_run_report():
            code, _, err = run("--folder", d.path, "--out", "full", "--report", full_report)
            assert code == 0, err
            with open(full_report, "rb") as f:
                return f.read()

        def wait_for_report(expected):
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                with open(report, "rb") as f:
                    if f.read() == expected:
                        return
                time.sleep(0.05)
            self.fail("the report never described the table; stderr:\n" + self.stderr())

        self.start(d, "--report", report)
        self.add(d, 20)  # rows added
        wait_for_report(full_run_report())
        self.add(d, 5)   # a late file: the table is made anew
        wait_for_report(full_run_report())
        self.wait_for(d, self.full_run(d))

    def test_a_stop_during_the_first_run_is_an_interruption(self):
        # The first run must take long enough to be stopped: a share that
        # answers every request after 300 ms.
        fs = os.path.join(os.path.dirname(TOOL), "..", "bench", "latency_fs")
        if not os.path.exists(fs) or not os.path.exists("/dev/fuse"):
            self.skipTest("no latency_fs or no /dev/fuse here")
        d = Folder({})
        for minute in range(10):
            self.add(d, minute)
        point = tempfile.mkdtemp()
        mounted = subprocess.run([fs, "--delay-ms", "300", d.path, point], capture_output=True, text=True)
        if mounted.returncode == 3:
            os.rmdir(point)
            self.skipTest("FUSE cannot be mounted here: " + mounted.stderr.strip())
        self.assertEqual(mounted.returncode, 0, mounted.stderr)
        try:
            proc = subprocess.Popen([TOOL, "--folder", point, "--follow", "--jobs", "1", "--io-depth", "1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            time.sleep(6)  # listed (a look per entry: 3 s), and reading the first files
            proc.send_signal(signal.SIGINT)
            out, err = proc.communicate(timeout=60)
            self.assertEqual((proc.returncode, out), (130, b""), err.decode())
            self.assertTrue(err.decode().endswith("nolvar-convert: 中断しました！\n"), err.decode())
        finally:
            for _ in range(10):
                if subprocess.run(["fusermount3", "-u", point], capture_output=True).returncode == 0:
                    break
                time.sleep(0.3)
            os.rmdir(point)
        self.assertEqual(d.conv_entries(), [])  # no table, no temporary file

    def test_stopping_at_any_moment_leaves_a_complete_table(self):
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig):
                d = Folder({})
                self.add(d, 0)
                proc = self.start(d)
                # Files keep arriving, so that the signal may fall inside a round.
                for minute in range(1, 40):
                    self.add(d, minute)
                    time.sleep(0.02)
                self.assertEqual(self.stop(proc, sig), 0)
                table, full = d.table(), self.full_run(d)
                self.assertTrue(full.startswith(table) and table.endswith(b"\r\n"), table[-200:])
                self.assertEqual(d.conv_entries(), ["ConvFile110708100149.csv", "full.csv"])


class Information(unittest.TestCase):
    def test_help_is_japanese_and_version_names_the_program(self):
        code, out, _ = run("--help")
        self.assertEqual(code, 0)
        self.assertIn("--folder", out)
        self.assertIn("測定ファイルのフォルダ", out)
        self.assertIn("(ConvFile%s<名前>.csv)" % os.sep, out)  # the system's separator
        self.assertEqual(run("--version")[:2], (0, "nolvar-convert (V1.30)\n"))


    def test_help_lines_up_in_a_terminal(self):
        code, out, _ = run("--help")
        self.assertEqual(code, 0)

        def width(text):  # columns in a terminal: wide East Asian characters take two
            return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)

        options = [line for line in out.splitlines() if line.startswith("  -")]
        self.assertEqual(len(options), 14)
        columns = set()
        for line in options:
            name, description = re.match(r"^(  \S+(?: \S+)?\s+)(\S.*)$", line).groups()
            columns.add(width(name))
        self.assertEqual(len(columns), 1, out)  # every description starts in the same column


class ParameterFiles(unittest.TestCase):
    def test_saved_parameters_convert_the_same(self):
        d = sample_folder()
        params = os.path.join(d.path, "p.txt")
        code, _, err = run("--folder", d.path, "--start", "20110708100200", "--freq=1952011,,1952012",
                           "--out", "a", "--save-params", params)
        self.assertEqual(code, 0, err)
        with open(params, "rb") as f:
            lines = f.read().split(b"\r\n")
        self.assertEqual(len(lines), 24)  # 23 lines, each ending in CR LF
        self.assertEqual(lines[1:5], [d.path.encode(), b"20110708100200,21001231235959", b"1952011", b""])
        code, _, err = run("--params", params, "--out", "b")
        self.assertEqual(code, 0, err)
        self.assertEqual(d.table("a"), d.table("b"))

    def test_explicit_options_override_the_file(self):
        d = sample_folder()
        params = os.path.join(d.path, "p.txt")
        with open(params, "wb") as f:
            f.write(b"/\r\n/nonexistent\r\n1,2\r\n" + b"5\r\n" * 20)
        self.assertEqual(run("--params", params)[0], 1)
        code, _, err = run("--params", params, "--folder", d.path)
        self.assertEqual(code, 1, err)  # the file's folder is checked as the window would
        self.assertIn("フォルダがありません！", err)

        with open(params, "wb") as f:
            f.write(b"/\r\n" + d.path.encode() + b"\r\n1,2\r\n" + b"1952010\r\n" * 20)
        code, _, err = run("--params", params, "--end", "21001231235959", "--out", "c")
        self.assertEqual(code, 0, err)
        self.assertEqual(d.table("c").count(b"\r\n"), 4)  # both files, start 1 and the given end

    def test_a_file_that_stops_the_reading_says_where_and_why(self):
        d = sample_folder()
        os.chmod(d.path, 0o755)
        params = os.path.join(d.path, "p.txt")
        head = b"/\r\n" + d.path.encode() + b"\r\n"
        cases = [
            (b"/" * 10_000_000, 1, "パラメタファイルを読めません！ %s: 1行目が長すぎます (1行は1 MiBまで)" % params),
            (head + b"1,2\r\n" + b"5" * (2 << 20) + b"\r\n", 1,
             "パラメタファイルを読めません！ %s: 4行目が長すぎます (1行は1 MiBまで)" % params),
            (b"/\r\n", 2, "--folder (または --params) でフォルダを指定してください "
                           "(パラメタファイル %s は1行で終わり、2行目のフォルダがありません)" % params),
        ]
        for data, code, message in cases:
            with self.subTest(message=message):
                with open(params, "wb") as f:
                    f.write(data)
                self.assertEqual(run("--params", params), (code, "", "nolvar-convert: %s\n" % message))
        # A file that is there but cannot be opened.
        with open(params, "wb") as f:
            f.write(head)
        os.chmod(params, 0)
        self.assertEqual(run("--params", params, preexec_fn=unprivileged(self)),
                         (1, "", "nolvar-convert: パラメタファイルを開けません！ %s: Permission denied\n" % params))

    def test_bad_drive_and_missing_file(self):
        d = sample_folder()
        params = os.path.join(d.path, "p.txt")
        with open(params, "wb") as f:
            f.write(b"/nonexistent-drive\r\n" + d.path.encode() + b"\r\n")
        code, _, err = run("--params", params)
        self.assertEqual((code, err), (1, "nolvar-convert: ドライバがありません！\n"))
        code, _, err = run("--params", os.path.join(d.path, "none.txt"))
        self.assertEqual(code, 1)
        self.assertIn("パラメタファイルがありません！", err)


if __name__ == "__main__":
    import warnings
    warnings.simplefilter("ignore", ResourceWarning)
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
