"""Benchmarks of the conversion, printed as tables with their targets.

    run_bench.py [--warm] [--cold] [--share] [--viewer] [--all] [--io-depth N] ...

Sections (--warm alone when none is named; --all runs the four in one go,
and the targets of all of them are summed up at the end):

  --warm   the folders in the page cache: W-A, W-B (20,000 files) and W-C,
           with and without reading threads, beside cat of the same files;
           the window's folder change on W-C; the pandas peer.
  --cold   the page cache dropped before every timed run (skipped with a
           message where /proc/sys/vm/drop_caches is not writable): W-A and
           W-B of 5,000 files beside the limits of the disk in the same
           rounds: cat of every file one after the other, 16 cat at once and
           16 head -c 1024 at once (what a reader that stops early needs).
  --share  the same folder on a stand-in for a network share, a latency_fs
           mount that answers every look-up, open, listing block and read
           after D ms (--delay-ms, 1 by default), with the limits measured on
           the mount; and the window's folder change on W-C through it.
           Skipped with a message where FUSE cannot be mounted.
  --viewer the trend viewer on noisy tables of 20 columns (1 dB of noise on
           every value, one value in seven blank, a column blank every other
           row), 100,000 and 1,250,000 rows: the time from the command line
           to the still picture on an X screen (Xvfb, 1280 x 900), the
           window's redraw of a key step and of a drag step, the opening of
           the large table (to the plot painted, the longest pause of the
           window, peak RSS); and the spectrogram's scan of the 5,000-file
           folder on the share beside nolvar-convert on the same files.

Workloads (one folder each, generated once and kept under bench/data):
  W-A  20,000 (cold, share: 5,000) files x 1,001 data lines, the window's
       default frequencies: every file is read up to its 20th data line
  W-B  the same folder, 20 frequencies spread up to the last data line
  W-C  100,000 files x 50 data lines, default frequencies

Every time is the best of a section's rounds (--repeat, --cold-rounds,
--share-rounds); a round runs every command once, so that the figures
compared share the machine's moments. Peak RSS is that of the process (and
its children) as the kernel reports it. --io-depth N is passed on to every
run of nolvar-convert (reads kept in flight; 0 the automatic choice); left
out, the converter makes its own choice.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import conditions

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_FREQS = ",".join(str(1952008 + min(i, 9)) for i in range(20))
SPREAD_FREQS = ",".join(str(1952000 + 50 * (i + 1)) for i in range(20))  # up to 1953000
RSS_LIMIT_MB = 32
SMALL_FILES = 5000  # W-A and W-B on a cold cache and on the share


def generate(folder, files, lines):
    if os.path.isdir(folder) and len(os.listdir(folder)) >= files:
        return
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(HERE, "gen_bench_folder.py"), "--files", str(files),
                    "--lines", str(lines), "--out", folder], check=True)


def timed_once(cmd):
    """Wall time of one run and its peak RSS (MB). GNU time forks the
    command from a small process and reports its own peak: a child forked
    from this Python process would start with (and report) Python's pages."""
    rss_file = os.path.join(tempfile.gettempdir(), "nolvar-bench-rss")
    t0 = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss_file, *cmd], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - t0
    with open(rss_file) as f:
        return seconds, int(f.read().split()[-1]) / 1024


class Timing:
    """The times and the peak RSS of one command over a section's rounds."""

    def __init__(self):
        self.times = []
        self.rss = 0.0

    @property
    def best(self):
        return min(self.times)

    @property
    def median(self):
        return statistics.median(self.times)


def timed_rounds(commands, rounds, before=None, once=()):
    """A Timing of every command over `rounds` rounds. Each round runs every
    command once, so that the commands compared share the machine's good and
    bad moments (this machine is shared); the commands named in `once` run
    in the first round only. `before()`, when given, runs before each timed
    run and is not timed."""
    results = {key: Timing() for key in commands}
    for r in range(rounds):
        for key, cmd in commands.items():
            if r > 0 and key in once:
                continue
            if before is not None:
                before()
            seconds, rss = timed_once(cmd)
            results[key].times.append(seconds)
            results[key].rss = max(results[key].rss, rss)
    return results


def convert_command(conv, folder, freqs, out, jobs, io_depth=None):
    cmd = [conv, "--folder", folder, "--freq=" + freqs, "--out", out, "--jobs", jobs]
    if io_depth is not None:
        cmd += ["--io-depth", io_depth]
    return cmd


def cat_files(folder):
    # One cat per 2,000 files: the cost of reading every byte once.
    return ["sh", "-c", 'cd "$1" && find . -maxdepth 1 -name "*.csv" -print0 | xargs -0 -n 2000 cat > /dev/null',
            "sh", folder]


# The limits of a folder's storage, each reading the files in name order
# (the order the converter takes them in): every byte one file after the
# other, every byte with 16 readers at once, and the first KiB of every file
# with 16 readers at once.
LIMITS = {
    "cat one after the other": "-n 2000 cat",
    "16 cat at once": "-P 16 -n 64 cat",
    "16 head -c 1024 at once": "-P 16 -n 64 head -q -c 1024",
}
SEQ_CAT, PAR_CAT, PAR_HEAD = LIMITS


def limit_command(folder, reader):
    return ["sh", "-c", 'cd "$1" && printf "%%s\\0" *.csv | xargs -0 %s > /dev/null' % reader, "sh", folder]


class Targets:
    """The targets met and missed so far, printed as they are checked and
    summed up at the end."""

    def __init__(self):
        self.checked = []

    def check(self, label, value, op, limit, unit=""):
        ok = value <= limit if op == "<=" else value >= limit if op == ">=" else value < limit
        self.checked.append((label, ok))
        print("%-44s %8.3f%s  target %s %g%s  %s" % (label, value, unit, op, limit, unit, "PASS" if ok else "FAIL"))

    def summary(self):
        missed = [label for label, ok in self.checked if not ok]
        print("\ntargets met: %d of %d" % (len(self.checked) - len(missed), len(self.checked)))
        for label in missed:
            print("  FAIL  " + label)


def folder_change_seconds(folder_bench, folder):
    """The window's folder change on `folder` (best of the helper's runs)."""
    out = subprocess.run([folder_bench, folder], capture_output=True, text=True, check=True,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return float(out.stdout.split()[0])


def print_table(results, files, size):
    print("%-30s %8s %8s %9s %8s %8s" % ("run", "best s", "median s", "files/s", "MB/s", "RSS MB"))
    for key, t in results.items():
        print("%-30s %8.3f %8.3f %9.0f %8.0f %8.1f" % (key, t.best, t.median, files / t.best, size / 1e6 / t.best,
                                                      t.rss))


def folder_size(folder):
    return sum(e.stat().st_size for e in os.scandir(folder) if e.is_file())


def warm_section(args, targets):
    ab = os.path.join(args.data, "w-ab")
    wc = os.path.join(args.data, "w-c")
    generate(ab, 20000, 1001)
    generate(wc, 100000, 50)
    conv = args.converter
    size_ab = folder_size(ab)

    commands = {}
    for name, folder in (("ab", ab), ("c", wc)):
        subprocess.run(cat_files(folder), check=True)  # warm the cache
        commands["cat-" + name] = cat_files(folder)
    for w, freqs, folder in (("A", DEFAULT_FREQS, ab), ("B", SPREAD_FREQS, ab), ("C", DEFAULT_FREQS, wc)):
        for jobs in ("0", "1"):
            commands["W-%s jobs=%s" % (w, jobs)] = convert_command(conv, folder, freqs, "bench-" + w, jobs,
                                                                   args.io_depth)
    results = {key: (t.best, t.rss) for key, t in timed_rounds(commands, args.repeat).items()}

    print("== warm cache: best of %d rounds" % args.repeat)
    print("nproc: %d   W-A/W-B folder: 20,000 files, %.0f MB   W-C folder: 100,000 files" %
          (os.cpu_count(), size_ab / 1e6))
    print("%-22s %9s %9s %9s %9s %8s" % ("run", "seconds", "files/s", "MB/s", "x cat", "RSS MB"))
    for key, (sec, rss) in results.items():
        files = 100000 if key.endswith("c") or key.startswith("W-C") else 20000
        cat = results["cat-c" if files == 100000 else "cat-ab"][0]
        mb = size_ab / 1e6 if files == 20000 else float("nan")
        print("%-22s %9.3f %9.0f %9.0f %9.2f %8.1f" % (key, sec, files / sec, mb / sec, sec / cat, rss))

    cat_ab = results["cat-ab"][0]
    b_par, b_seq = results["W-B jobs=0"][0], results["W-B jobs=1"][0]
    a_par, a_seq = results["W-A jobs=0"][0], results["W-A jobs=1"][0]
    print()
    targets.check("warm: W-B parallel / cat", b_par / cat_ab, "<=", 0.65)
    targets.check("warm: W-B sequential / cat", b_seq / cat_ab, "<=", 2)
    targets.check("warm: W-A parallel / cat", a_par / cat_ab, "<=", 0.2)
    targets.check("warm: cat / W-A sequential", cat_ab / a_seq, ">=", 3)
    targets.check("warm: W-B sequential / parallel", b_seq / b_par, ">=", 1.6)
    targets.check("warm: W-C peak RSS", max(results["W-C jobs=0"][1], results["W-C jobs=1"][1]), "<=", 20, " MB")
    targets.check("warm: peak RSS of every run", max(rss for key, (_, rss) in results.items() if key.startswith("W-")),
                  "<=", RSS_LIMIT_MB, " MB")

    if os.path.exists(args.folder_bench):
        targets.check("warm: window folder change on W-C", folder_change_seconds(args.folder_bench, wc), "<", 1,
                      " s")

    if not args.skip_pandas:
        out = os.path.join(args.data, "pandas-table.csv")
        sec, _ = timed_once(["/usr/bin/python3", os.path.join(HERE, "pandas_peer.py"), ab, SPREAD_FREQS, out])
        print("pandas peer on W-B: %.1f s" % sec)
        targets.check("warm: pandas / W-B parallel", sec / b_par, ">=", 50)


def small_commands(args, folder):
    """W-A and W-B on `folder` (the converter's own choice of threads), and
    the limits of the storage under it."""
    commands = {
        "W-A": convert_command(args.converter, folder, DEFAULT_FREQS, "bench-A", "0", args.io_depth),
        "W-B": convert_command(args.converter, folder, SPREAD_FREQS, "bench-B", "0", args.io_depth),
    }
    for label, reader in LIMITS.items():
        commands[label] = limit_command(folder, reader)
    return commands


def check_small(name, results, targets):
    print()
    targets.check("%s: W-B / 16 cat at once" % name, results["W-B"].best / results[PAR_CAT].best, "<=", 1.2)
    targets.check("%s: W-A / 16 head at once" % name, results["W-A"].best / results[PAR_HEAD].best, "<=", 1.2)
    targets.check("%s: peak RSS of W-A and W-B" % name, max(results["W-A"].rss, results["W-B"].rss), "<=",
                  RSS_LIMIT_MB, " MB")


def cold_section(args, targets):
    print("== cold cache: %d files, the page cache dropped before every run; best of %d rounds" %
          (SMALL_FILES, args.cold_rounds))
    refusal = conditions.cold_cache_refusal()
    if refusal is not None:
        print("SKIPPED: the page cache cannot be dropped here: " + refusal)
        return
    folder = os.path.join(args.data, "w-ab5k")
    generate(folder, SMALL_FILES, 1001)
    # The programs are loaded again after every drop, so that only the
    # folder is read from the disk during a timed run.
    programs = [[args.converter, "--version"], ["sh", "-c", "cat /dev/null; head -c 0 /dev/null; xargs true < /dev/null"],
                ["/usr/bin/time", "true"]]
    results = timed_rounds(small_commands(args, folder), args.cold_rounds,
                           before=lambda: conditions.drop_caches(programs))
    print_table(results, SMALL_FILES, folder_size(folder))
    check_small("cold", results, targets)


def share_section(args, targets):
    print("== share: latency_fs, %g ms per round trip, %d files; best of %d rounds, every run on names not cached" %
          (args.delay_ms, SMALL_FILES, args.share_rounds))
    folder = os.path.join(args.data, "w-ab5k")
    wc = os.path.join(args.data, "w-c")
    generate(folder, SMALL_FILES, 1001)
    generate(wc, 100000, 50)
    for f in (folder, wc):
        subprocess.run(cat_files(f), check=True)  # the server has the files in memory
    try:
        with conditions.share(args.latency_fs, args.data, args.delay_ms) as point:
            shared = os.path.join(point, os.path.basename(folder))
            # Reading every file one after the other costs three round trips
            # or more a file (some 18 s at 1 ms), and no target rests on it:
            # it runs in the first round only.
            results = timed_rounds(small_commands(args, shared), args.share_rounds, before=conditions.wait_share_cache,
                                   once=(SEQ_CAT,))
            print_table(results, SMALL_FILES, folder_size(folder))
            check_small("share", results, targets)
            if os.path.exists(args.folder_bench):
                conditions.wait_share_cache()
                seconds = folder_change_seconds(args.folder_bench, os.path.join(point, os.path.basename(wc)))
                targets.check("share: window folder change on W-C", seconds, "<", 2, " s")
    except conditions.Unavailable as e:
        print("SKIPPED: " + str(e))


TREND_ROWS, BIG_ROWS, TREND_COLUMNS = 100000, 1250000, 20
SCREEN = "1280x900"


def named_figures(text):
    """The "name: value" lines of a helper's output as a dict of floats."""
    figures = {}
    for line in text.splitlines():
        name, _, value = line.rpartition(": ")
        try:
            figures[name] = float(value.split()[0])
        except (ValueError, IndexError):
            pass
    return figures


def trend_window(args, rows, table):
    """trend_view_bench's figures for a table of `rows` rows (written once)."""
    out = subprocess.run([args.trend_bench, "-platform", "offscreen", str(rows), table, "1280", "900"],
                         capture_output=True, text=True, check=True).stdout
    return named_figures(out)


def screen_seconds(args, table, rounds):
    """Seconds from starting the viewer on `table` to its still picture on an
    X screen, one per round."""
    times = []
    for _ in range(rounds):
        with tempfile.TemporaryDirectory() as home:  # no resume file of the user's
            out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 %sx24" % SCREEN, args.screen_time, "--",
                                  args.viewer_exe, table, "-qwindowgeometry", SCREEN + "+0+0"],
                                 capture_output=True, text=True, check=True, env=dict(os.environ, XDG_DATA_HOME=home),
                                 timeout=700).stdout
        times.append(named_figures(out)["screen still after"])
    return times


def viewer_section(args, targets):
    print("== viewer: noisy tables of %d columns, a window of %s" % (TREND_COLUMNS, SCREEN.replace("x", " x ")))
    small = os.path.join(args.data, "trend-%dk.csv" % (TREND_ROWS // 1000))
    big = os.path.join(args.data, "trend-%dk.csv" % (BIG_ROWS // 1000))
    w = trend_window(args, TREND_ROWS, small)
    print("%d rows (%.1f MB): in the window, opened and painted in %.3f s" % (TREND_ROWS, w["table MB"],
                                                                           w["open to painted s"]))
    print("  key step (pan, zoom): median %.1f ms (CPU %.1f ms), slowest %.1f ms" %
          (w["key step median ms"], w["key step CPU median ms"], w["key step slowest ms"]))
    print("  drag step of 8 px: median %.1f ms (CPU %.1f ms), slowest %.1f ms" %
          (w["drag step median ms"], w["drag step CPU median ms"], w["drag step slowest ms"]))
    screen = None
    if shutil.which("xvfb-run") and os.path.exists(args.screen_time):
        screen = screen_seconds(args, small, args.viewer_rounds)
        print("  from the command line to the still picture on the screen: best %.3f s, median %.3f s of %d" %
              (min(screen), statistics.median(screen), len(screen)))
    else:
        print("  SKIPPED the screen time: xvfb-run or %s is missing" % args.screen_time)
    if screen:
        targets.check("viewer: %dk rows on screen from the command line" % (TREND_ROWS // 1000),
                      statistics.median(screen), "<=", 0.5, " s")
    targets.check("viewer: %dk rows, key step redraw (median)" % (TREND_ROWS // 1000), w["key step median ms"], "<=",
                  30, " ms")
    targets.check("viewer: %dk rows, drag step redraw (median)" % (TREND_ROWS // 1000), w["drag step median ms"],
                  "<=", 1000 / 60, " ms")

    if not args.skip_big:
        b = trend_window(args, BIG_ROWS, big)
        numbers = BIG_ROWS * (TREND_COLUMNS + 1) * 8 / 1e6
        print("%d rows (%.1f MB): read on a thread of its own, opened and painted in %.3f s (CPU %.3f s)" %
              (BIG_ROWS, b["table MB"], b["open to painted s"], b["open CPU s"]))
        print("  longest pause of the window while opening: %d ms" % b["longest pause while opening ms"])
        print("  peak RSS after opening %.0f MB, after the steps %.0f MB; the table's numbers %.0f MB" %
              (b["peak RSS after opening MB"], b["peak RSS MB"], numbers))
        print("  key step: median %.1f ms (CPU %.1f ms), slowest %.1f ms; drag step: median %.1f ms" %
              (b["key step median ms"], b["key step CPU median ms"], b["key step slowest ms"],
               b["drag step median ms"]))
        if screen is not None:
            print("  from the command line to the still picture on the screen: %.3f s" % screen_seconds(args, big, 1)[0])
        targets.check("viewer: %.2fM rows opened and painted" % (BIG_ROWS / 1e6), b["open to painted s"], "<=", 3, " s")
        targets.check("viewer: %.2fM rows, longest pause while opening" % (BIG_ROWS / 1e6),
                      b["longest pause while opening ms"], "<=", 100, " ms")

    spectrum_share(args, targets)


def spectrum_share(args, targets):
    """The spectrogram's scan beside nolvar-convert (W-B: every line of every
    file read) on the 5,000-file folder through the share."""
    folder = os.path.join(args.data, "w-ab5k")
    generate(folder, SMALL_FILES, 1001)
    subprocess.run(cat_files(folder), check=True)
    try:
        with conditions.share(args.latency_fs, args.data, args.delay_ms) as point:
            shared = os.path.join(point, os.path.basename(folder))
            scan = [args.spectrum_bench, "--cold", shared, "1952000", "1953000", "0", "1"]
            if args.io_depth is not None:
                scan[1:1] = ["--io-depth", args.io_depth]
            commands = {"nolvar-convert W-B": convert_command(args.converter, shared, SPREAD_FREQS, "bench-B", "0",
                                                              args.io_depth),
                        "spectrogram scan": scan}
            results = timed_rounds(commands, args.share_rounds, before=conditions.wait_share_cache)
    except conditions.Unavailable as e:
        print("SKIPPED the spectrogram on the share: " + str(e))
        return
    print("spectrogram on the share (latency_fs, %g ms a round trip, %d files, 1952000-1953000 kHz; best of %d):" %
          (args.delay_ms, SMALL_FILES, args.share_rounds))
    for key, t in results.items():
        print("  %-22s best %.3f s, median %.3f s" % (key, t.best, t.median))
    targets.check("viewer: spectrogram / nolvar-convert on the share",
                  results["spectrogram scan"].best / results["nolvar-convert W-B"].best, "<=", 1.3)


def floor_section(args, targets):
    """The converter against the I/O floor (floor_reader: list, open, read,
    close, nothing else) on the same folders and the same cores, warm, in
    alternating rounds: W-B reads every byte of 5,000 files, W-A the first
    KiB of 20,000. With --before, an older converter runs in the same rounds."""
    ab, ab5k = os.path.join(args.data, "w-ab"), os.path.join(args.data, "w-ab5k")
    generate(ab, 20000, 1001)
    generate(ab5k, SMALL_FILES, 1001)
    converters = {"now": args.converter}
    if args.before:
        converters["before"] = args.before
    print("== the I/O floor: %d rounds, medians (wall and processor time)" % args.floor_rounds)
    for workload, folder, freqs, mode, limit in (("W-B", ab5k, SPREAD_FREQS, "all", 1.6),
                                                 ("W-A", ab, DEFAULT_FREQS, "head", 1.3)):
        subprocess.run(cat_files(folder), check=True)  # warm the cache
        for jobs, threads in (("0", str(os.cpu_count() or 1)), ("1", "1")):
            commands = {"floor": [args.floor_reader, folder, mode, threads]}
            for name, conv in converters.items():
                commands[name] = convert_command(conv, folder, freqs, "floor", jobs)
            wall = {key: [] for key in commands}
            cpu = {key: [] for key in commands}
            for r in range(args.floor_rounds):
                keys = list(commands)
                keys = keys[r % len(keys):] + keys[:r % len(keys)]
                for key in keys:
                    t0 = time.perf_counter()
                    p = subprocess.Popen(commands[key], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
                    _, status, usage = os.wait4(p.pid, 0)
                    wall[key].append(time.perf_counter() - t0)
                    if os.waitstatus_to_exitcode(status) != 0:
                        raise subprocess.CalledProcessError(status, commands[key])
                    cpu[key].append(usage.ru_utime + usage.ru_stime)
            label = "%s --jobs %s against %s thread(s)" % (workload, jobs, threads)
            for key in commands:
                print("  %-44s %-7s wall %.4f s  cpu %.4f s" % (
                    label, key, statistics.median(wall[key]), statistics.median(cpu[key])))
            floor_wall, floor_cpu = statistics.median(wall["floor"]), statistics.median(cpu["floor"])
            for name in converters:
                print("  %-44s %-7s ratio to the floor: wall %.2f, cpu %.2f" % (
                    label, name, statistics.median(wall[name]) / floor_wall,
                    statistics.median(cpu[name]) / floor_cpu))
            targets.check(label + " / floor",
                          statistics.median(wall["now"]) / floor_wall, "<=", limit, "x")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--warm", action="store_true", help="the page-cache benchmarks (the default)")
    ap.add_argument("--cold", action="store_true", help="5,000 files with the page cache dropped before each run")
    ap.add_argument("--share", action="store_true", help="5,000 files on a latency_fs mount")
    ap.add_argument("--viewer", action="store_true", help="the trend viewer and the spectrogram's scan")
    ap.add_argument("--all", action="store_true", help="warm, cold, share and viewer in one run")
    ap.add_argument("--floor", action="store_true",
                    help="W-A and W-B against the I/O floor (floor_reader), with their targets")
    ap.add_argument("--floor-rounds", type=int, default=15, help="floor rounds (15)")
    ap.add_argument("--floor-reader", default=os.path.join(ROOT, "build", "bench", "floor_reader"))
    ap.add_argument("--before", help="an older nolvar-convert to run in the floor's rounds")
    ap.add_argument("--converter", default=os.path.join(ROOT, "build", "cli", "nolvar-convert"))
    ap.add_argument("--folder-bench", default=os.path.join(ROOT, "build", "bench", "folder_change_bench"))
    ap.add_argument("--latency-fs", default=os.path.join(ROOT, "build", "bench", "latency_fs"))
    ap.add_argument("--trend-bench", default=os.path.join(ROOT, "build", "bench", "trend_view_bench"))
    ap.add_argument("--screen-time", default=os.path.join(ROOT, "build", "bench", "screen_time"))
    ap.add_argument("--spectrum-bench", default=os.path.join(ROOT, "build", "bench", "spectrum_bench"))
    ap.add_argument("--viewer-exe", dest="viewer_exe", default=os.path.join(ROOT, "build", "app-trend", "NolvarTrendView"))
    ap.add_argument("--viewer-rounds", type=int, default=3, help="screen-time rounds (3)")
    ap.add_argument("--skip-big", action="store_true", help="leave out the 1,250,000-row table")
    ap.add_argument("--data", default=os.path.join(HERE, "data"))
    ap.add_argument("--repeat", type=int, default=7, help="warm rounds (7)")
    ap.add_argument("--cold-rounds", type=int, default=3, help="cold rounds (3)")
    ap.add_argument("--share-rounds", type=int, default=3, help="share rounds (3)")
    ap.add_argument("--delay-ms", type=float, default=1.0, help="the share's round trip in ms (1)")
    ap.add_argument("--io-depth", help="passed on to nolvar-convert --io-depth")
    ap.add_argument("--skip-pandas", action="store_true")
    args = ap.parse_args()
    args.data = os.path.abspath(args.data)
    warm = args.warm or args.all or not (args.cold or args.share or args.viewer or args.floor)

    began = time.monotonic()
    targets = Targets()
    for wanted, section in ((warm, warm_section), (args.cold or args.all, cold_section),
                            (args.share or args.all, share_section), (args.viewer or args.all, viewer_section),
                            (args.floor, floor_section)):
        if wanted:
            section(args, targets)
            print()
            sys.stdout.flush()
    targets.summary()
    print("(%s, %.0f s)" % (" ".join(["run_bench.py"] + sys.argv[1:]), time.monotonic() - began))


if __name__ == "__main__":
    main()
