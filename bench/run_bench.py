"""Benchmarks of the conversion, printed as one table.

Workloads (one folder each, generated once and kept under bench/data):
  W-A  20,000 files x 1,001 data lines, the window's default frequencies
  W-B  the same folder, 20 frequencies spread up to the last data line
  W-C  100,000 files x 50 data lines, default frequencies

Every time is the best of --repeat warm-cache rounds; a round runs every
command once, so that the figures compared share the machine's moments. Peak RSS is that of the
process (and its children) as the kernel reports it.
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_FREQS = ",".join(str(1952008 + min(i, 9)) for i in range(20))
SPREAD_FREQS = ",".join(str(1952000 + 50 * (i + 1)) for i in range(20))  # up to 1953000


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


def timed_rounds(commands, rounds):
    """Best wall time and peak RSS of every command over `rounds` rounds.
    Each round runs every command once, so that the commands compared
    share the machine's good and bad moments (this machine is shared)."""
    results = {key: (float("inf"), 0.0) for key in commands}
    for _ in range(rounds):
        for key, cmd in commands.items():
            seconds, rss = timed_once(cmd)
            best, peak = results[key]
            results[key] = (min(best, seconds), max(peak, rss))
    return results


def convert_command(conv, folder, freqs, out, jobs):
    return [conv, "--folder", folder, "--freq=" + freqs, "--out", out, "--jobs", jobs]


def cat_files(folder):
    # One cat per 2,000 files: the cost of reading every byte once.
    return ["sh", "-c", 'cd "$1" && find . -maxdepth 1 -name "*.csv" -print0 | xargs -0 -n 2000 cat > /dev/null',
            "sh", folder]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--converter", default=os.path.join(ROOT, "build", "cli", "nolvar-convert"))
    ap.add_argument("--folder-bench", default=os.path.join(ROOT, "build", "bench", "folder_change_bench"))
    ap.add_argument("--data", default=os.path.join(HERE, "data"))
    ap.add_argument("--repeat", type=int, default=7)
    ap.add_argument("--skip-pandas", action="store_true")
    args = ap.parse_args()

    ab = os.path.join(args.data, "w-ab")
    wc = os.path.join(args.data, "w-c")
    generate(ab, 20000, 1001)
    generate(wc, 100000, 50)
    conv = args.converter
    r = args.repeat
    size_ab = sum(e.stat().st_size for e in os.scandir(ab) if e.is_file())

    commands = {}
    for name, folder in (("ab", ab), ("c", wc)):
        subprocess.run(cat_files(folder), check=True)  # warm the cache
        commands["cat-" + name] = cat_files(folder)
    for w, freqs, folder in (("A", DEFAULT_FREQS, ab), ("B", SPREAD_FREQS, ab), ("C", DEFAULT_FREQS, wc)):
        for jobs in ("0", "1"):
            commands["W-%s jobs=%s" % (w, jobs)] = convert_command(conv, folder, freqs, "bench-" + w, jobs)
    results = timed_rounds(commands, r)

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
    print("W-B parallel / cat      %.3f  (target <= 1.2)" % (b_par / cat_ab))
    print("W-B sequential / cat    %.3f  (target <= 2)" % (b_seq / cat_ab))
    print("W-A parallel / cat      %.3f  (target <= 0.2)" % (a_par / cat_ab))
    print("cat / W-A sequential    %.3f  (target >= 3)" % (cat_ab / a_seq))
    print("W-B sequential/parallel %.3f  (target >= 1.6)" % (b_seq / b_par))
    print("W-C peak RSS            %.1f MB (target <= 20)" % max(results["W-C jobs=0"][1], results["W-C jobs=1"][1]))

    if os.path.exists(args.folder_bench):
        out = subprocess.run([args.folder_bench, wc], capture_output=True, text=True, check=True,
                             env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        print(out.stdout.strip())

    if not args.skip_pandas:
        out = os.path.join(args.data, "pandas-table.csv")
        sec, _ = timed_once(["/usr/bin/python3", os.path.join(HERE, "pandas_peer.py"), ab, SPREAD_FREQS, out])
        print("pandas peer on W-B      %.1f s; nolvar-convert is %.0fx faster (target >= 50)" % (sec, sec / b_par))


if __name__ == "__main__":
    main()
