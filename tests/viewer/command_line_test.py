"""End-to-end tests of NolvarTrendView's command line, run without a display:
help and version, usage errors, and pictures exported with --export.

    command_line_test.py NOLVARTRENDVIEW
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

VIEWER = None  # set from the command line

TABLE = (b"Write Time,,,,,            ,Frequency(kHz)\r\n"
         b"Year,Month,Day,Time,Min,Sec,1952008,1952012\r\n"
         b"2011,07,08,10,00,51,-93.5,-58.5\r\n"
         b"2011,07,08,10,01,55, ,-57.25\r\n"
         b"2011,07,08,10,02,53,-91.25,-56.5\r\n")


def meas(write, lines):
    return (b"Model,NOLVAR\r\nWrite," + write + b"\r\n[DATA]\r\nFreq(kHz),Level\r\n" +
            b"".join(b"%d,%s,0\r\n" % (f, v) for f, v in lines))


def run(*args, cwd=None):
    """The exit status, stdout and stderr of the viewer, with no display and
    no resume file of the user's."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env["XDG_DATA_HOME"] = cwd or tempfile.gettempdir()
    p = subprocess.run([VIEWER, *args], capture_output=True, cwd=cwd, env=env, timeout=120)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", head[16:24])


class Texts(unittest.TestCase):
    def test_help_is_japanese_and_names_every_option(self):
        code, out, err = run("--help")
        self.assertEqual(code, 0, err)
        self.assertIn("使い方:", out)
        for option in ("--folder", "--start", "--end", "--low", "--high", "--io-depth", "--export", "--width",
                       "--height", "--version"):
            self.assertIn(option, out)
        self.assertNotIn("Displays", out)

    def test_version_gives_name_and_version(self):
        code, out, err = run("--version")
        self.assertEqual((code, out.strip()), (0, "NolvarTrendView 1.30"), err)

    def test_usage_errors_exit_2_with_a_message(self):
        for args, says in ((["--bogus"], "bogus"), (["--low", "x", "--export", "a.png", "--folder", "."], "--low"),
                           (["--io-depth", "-1"], "--io-depth"), (["t.csv", "--export", "a.png", "--width", "0"], "--width"),
                           (["--export", "a.png"], "--folder"), (["a.csv", "b.csv"], "表は一つ")):
            code, out, err = run(*args)
            self.assertEqual(code, 2, args)
            self.assertIn(says, err, args)

    def test_a_window_without_a_display_is_refused(self):
        code, out, err = run("t.csv")
        self.assertEqual(code, 1)
        self.assertIn("xvfb-run", err)


class Export(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.table = os.path.join(self.dir, "t.csv")
        with open(self.table, "wb") as f:
            f.write(TABLE)

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_a_tables_trend_as_png_and_svg_at_the_size_asked(self):
        code, out, err = run(self.table, "--export", self.path("trend.png"), "--width", "640", "--height", "400")
        self.assertEqual(code, 0, err)
        self.assertEqual(png_size(self.path("trend.png")), (640, 400))
        code, out, err = run(self.table, "--export=" + self.path("trend.SVG"))
        self.assertEqual(code, 0, err)
        with open(self.path("trend.SVG"), encoding="utf-8") as f:
            svg = f.read()
        self.assertIn('width="1000" height="650"', svg)
        self.assertIn("<title>t.csv - NOLVARトレンドビューア(V1.30)</title>", svg)
        self.assertIn(">1952012 kHz<", svg)

    def test_a_folders_spectrogram(self):
        folder = self.path("data")
        os.mkdir(folder)
        for minute in range(3):
            with open(os.path.join(folder, "201107081%d0000.csv" % minute), "wb") as f:
                f.write(meas(b"2011,07,08,10,00,00", [(100, b"-40"), (101, b"-90"), (102, b"-95")]))
        code, out, err = run("--folder", folder, "--start", "20110708100000", "--end", "20110708120000", "--low", "100",
                             "--high", "102", "--export", self.path("spectrogram.png"), "--width", "500", "--height", "300",
                             "--io-depth", "2")
        self.assertEqual(code, 0, err)
        self.assertEqual(png_size(self.path("spectrogram.png")), (500, 300))

        code, out, err = run("--folder", folder, "--start", "20120101000000", "--end", "20120102000000",
                             "--export", self.path("none.png"))
        self.assertEqual(code, 1)
        self.assertIn("時間の範囲に測定ファイルがありません。", err)
        self.assertFalse(os.path.exists(self.path("none.png")))

    def test_what_cannot_be_drawn_or_written_exits_1_and_writes_nothing(self):
        code, out, err = run(self.path("none.csv"), "--export", self.path("a.png"))
        self.assertEqual(code, 1)
        self.assertIn("表がありません！", err)
        code, out, err = run(self.table, "--export", self.path("no folder/a.png"))
        self.assertEqual(code, 1)
        self.assertIn("画像を保存できません！", err)
        self.assertEqual(sorted(os.listdir(self.dir)), ["t.csv"])


if __name__ == "__main__":
    VIEWER = sys.argv.pop(1)
    unittest.main()
