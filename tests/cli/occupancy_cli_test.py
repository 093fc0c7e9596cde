"""End-to-end tests of nolvar-occupancy: refusals, exit status, outputs written together."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TOOL = None  # set from the command line
OUTPUTS = ("Occupancy-frequency.csv", "Occupancy-recording.csv", "Occupancy-exceedance.csv")


def meas(levels):
    lines = [b"Model,NOLVAR-20", b"Write,2011,7,8,10,0,0", b"[DATA]", b"Freq(kHz),Level(dBm)"]
    lines += [b"%d,%s,0" % (f, v.encode()) for f, v in levels]
    return b"\r\n".join(lines) + b"\r\n"


def run(*args):
    p = subprocess.run([TOOL, *args], capture_output=True, timeout=120)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


class Folder:
    def __init__(self, files):
        self.path = tempfile.mkdtemp(prefix="nolvar-occ-")
        for name, data in files.items():
            with open(os.path.join(self.path, name), "wb") as f:
                f.write(data)

    def conv(self):
        """{name: bytes} of ConvFile (b"<folder>" for a folder), or None without it."""
        folder = os.path.join(self.path, "ConvFile")
        if not os.path.isdir(folder):
            return None
        out = {}
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.isdir(path):
                out[name] = b"<folder>"
                continue
            with open(path, "rb") as f:
                out[name] = f.read()
        return out

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Refusals(unittest.TestCase):
    def setUp(self):
        self.d = Folder({"20110708100000.csv": meas([(5, "-50"), (6, "-60")]),
                         "20130708100000.csv": meas([(5, "-50"), (6, "-60")])})
        self.addCleanup(self.d.remove)

    def test_absurd_inputs_are_refused_with_a_japanese_message_and_nothing_written(self):
        usage = "使い方は nolvar-occupancy --help を参照してください。"
        band = ["--low=5", "--high=6"]
        cases = [  # arguments, exit status, message, whether --help is pointed to
            (["--low=6", "--high=5"], 2, "周波数範囲が逆です", True),
            (["--low=0", "--high=1000001"], 2, "周波数範囲が広すぎます", True),
            (["--low=5"], 2, "--high で周波数(kHz)を指定してください", True),
            (band + ["--interval=2h"], 2, "--interval の値「2h」", True),
            (band + ["--channels=1:0:3"], 2, "--channels の値「1:0:3」", True),
            (band + ["--channels=1:2:100001"], 2, "--channels のチャネル数 100001 が多すぎます", True),
            (band + ["--threshold=-80.125"], 2, "--threshold の値「-80.125」", True),
            (band + ["--threshold=auto+-3"], 2, "--threshold の値「auto+-3」", True),
            (band + ["--limit=327.68"], 2, "--limit の値「327.68」", True),
            (band + ["--start=20130101000000", "--end=20120101000000"], 2, "時間が逆です", False),
            (band + ["--bogus"], 2, "不明なオプションです: --bogus", True),
            (band + ["--version=x"], 2, "--version の値が正しくありません", True),
            # Two years of quarter hours x 1,001 frequencies: over 50,000,000 rows.
            (["--low=0", "--high=1000", "--interval=15m"], 1, "周波数別の表が大きすぎます", False),
        ]
        for args, status, message, points_to_help in cases:
            with self.subTest(args=args):
                code, out, err = run("--folder", self.d.path, *args)
                self.assertEqual(code, status, err)
                self.assertIn("nolvar-occupancy: " + message, err)
                self.assertEqual(usage in err, points_to_help, err)
                self.assertEqual(out, "")
                self.assertIn(self.d.conv(), (None, {}))

    def test_help_and_version(self):
        code, out, _ = run("--help")
        self.assertEqual(code, 0)
        for option in ("--folder", "--low", "--high", "--threshold", "--interval", "--channels",
                       "--limit", "--out", "--jobs", "--io-depth", "--params"):
            self.assertIn(option, out)
        self.assertIn("しきい値", out)
        self.assertEqual(run("--version")[:2], (0, "nolvar-occupancy (V1.30)\n"))


class Outputs(unittest.TestCase):
    def setUp(self):
        self.d = Folder({"20110708100000.csv": meas([(5, "-50"), (6, "-60")]),
                         "20110708110000.csv": meas([(5, "-40"), (6, "-60")])})
        self.addCleanup(self.d.remove)

    def test_the_three_tables_and_their_paths(self):
        code, out, err = run("--folder", self.d.path, "--low=5", "--high=6", "--limit=-45",
                             "--out=busy")
        self.assertEqual(code, 0, err)
        conv = os.path.join(self.d.path, "ConvFile")
        self.assertEqual(out.splitlines(), [os.path.join(conv, "busy" + s) for s in
                                            ("-frequency.csv", "-recording.csv", "-exceedance.csv")])
        tables = self.d.conv()
        self.assertEqual(sorted(tables), ["busy-exceedance.csv", "busy-frequency.csv",
                                          "busy-recording.csv"])
        for data in tables.values():
            self.assertTrue(data.startswith(b"\xef\xbb\xbf# "))
            self.assertNotIn(b"\n", data.replace(b"\r\n", b""))
        self.assertTrue(tables["busy-exceedance.csv"].endswith(
            "2011-07-08 11:00:00,2011-07-08 11:00:00,5,1,-40.00,2011-07-08 11:00:00\r\n".encode()))

    def test_a_name_with_a_folder_part_is_taken_as_given(self):
        elsewhere = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, elsewhere, True)
        code, _, err = run("--folder", self.d.path, "--low=5", "--high=6",
                           "--out", os.path.join(elsewhere, "x"))
        self.assertEqual(code, 0, err)
        self.assertEqual(sorted(os.listdir(elsewhere)),
                         ["x-exceedance.csv", "x-frequency.csv", "x-recording.csv"])
        self.assertIsNone(self.d.conv())

    def test_params_file_gives_folder_and_times(self):
        params = os.path.join(self.d.path, "p.txt")
        with open(params, "wb") as f:
            f.write(b"/\r\n" + self.d.path.encode() + b"\r\n20110708103000,20110708120000\r\n" +
                    b"\r\n" * 20)
        code, _, err = run("--params", params, "--low=5", "--high=6")
        self.assertEqual(code, 0, err)
        recording = self.d.conv()["Occupancy-recording.csv"]
        self.assertIn(b"20110708110000.csv", recording)
        self.assertNotIn(b"20110708100000.csv", recording)

    def test_an_output_that_cannot_be_written_replaces_none(self):
        self.assertEqual(run("--folder", self.d.path, "--low=5", "--high=6")[0], 0)
        before = self.d.conv()
        # The third output is now a folder, which is never replaced.
        third = os.path.join(self.d.path, "ConvFile", OUTPUTS[2])
        os.remove(third)
        os.mkdir(third)
        del before[OUTPUTS[2]]
        with open(os.path.join(self.d.path, "20110708120000.csv"), "wb") as f:
            f.write(meas([(5, "-30")]))
        code, out, err = run("--folder", self.d.path, "--low=5", "--high=6")
        self.assertEqual((code, out), (1, ""), err)
        self.assertIn("出力ファイルを作成できません！ " + third, err)
        after = self.d.conv()
        self.assertEqual({k: v for k, v in after.items() if k != OUTPUTS[2]}, before)

    @unittest.skipIf("ASAN_OPTIONS" in os.environ,
                     "AddressSanitizer needs far more address space than the cap leaves")
    def test_a_folder_too_large_for_the_memory_is_refused_and_nothing_written(self):
        for i in range(200):
            with open(os.path.join(self.d.path, "2012%02d%02d000000.csv" % (1 + i // 28, 1 + i % 28)),
                      "wb") as f:
                f.write(meas([(f, "-50") for f in range(5, 2000)]))
        cap = 64 * 1024 * 1024  # address space, far below what 200 x 1,995 levels take

        def limit():
            import resource
            resource.setrlimit(resource.RLIMIT_AS, (cap, cap))

        p = subprocess.run([TOOL, "--folder", self.d.path, "--low=5", "--high=1999", "--jobs=1"],
                           capture_output=True, timeout=120, preexec_fn=limit)
        err = p.stderr.decode(errors="replace")
        self.assertEqual(p.returncode, 1, err)
        self.assertIn("メモリが足りないため集計を中止しました！", err)
        self.assertEqual(self.d.conv() or {}, {})

    def test_ctrl_c_ends_with_130_and_writes_nothing(self):
        for i in range(3000):  # long enough to be stopped while reading
            with open(os.path.join(self.d.path, "2012%02d%02d%02d%02d00.csv" % (
                    1 + i // 2000, 1 + i // 100 % 20, i // 4 % 24, i % 4 * 15)), "wb") as f:
                f.write(meas([(f, "-50") for f in range(5, 400)]))
        proc = subprocess.Popen([TOOL, "--folder", self.d.path, "--low=5", "--high=399",
                                 "--jobs=1"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 30
        while not [n for n in os.listdir(os.path.join(self.d.path, "ConvFile"))
                   if n.startswith(".nolvar-")] if os.path.isdir(
                       os.path.join(self.d.path, "ConvFile")) else True:
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.005)
        proc.send_signal(signal.SIGINT)
        _, err = proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 130, err.decode())
        self.assertTrue(err.decode().endswith("nolvar-occupancy: 中断しました！\n"), err.decode())
        self.assertEqual(self.d.conv(), {})


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
