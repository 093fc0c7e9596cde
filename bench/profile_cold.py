"""Where the time of a run on a cold cache or on a share goes: one run of
each command of run_bench.py --cold / --share (W-A, W-B of 5,000 files and
the limits beside them), with what the system counts for it.

    profile_cold.py [--cold] [--share] [--delay-ms D] [--strace] [--io-depth N]

Columns, per run:
  wall s          the run's wall time
  CPU s           user + system time of the run and its children
  CPU/wall        cores busy on average: well below 1, the run mostly waits
  waits           voluntary context switches: how often a thread slept
cold cache (the page cache dropped before the run, the programs loaded again):
  MB in           what the run read from the disk (its own count of 512-byte
                  blocks brought in)
  disk reads      read requests the disk completed meanwhile (the whole
                  machine's: other programs' reads count too)
  in flight       reads the disk had in hand on average (its read time
                  summed over requests / wall): what 16 readers at once reach,
                  and what a reader one file at a time does not
share (a latency_fs mount, D ms a round trip, mounted anew for every run so
that nothing is cached; the server's files are in memory):
  lookups, opens, listing, reads
                  round trips by kind, as latency_fs counts them
  in flight       round trips waited for at once on average: round trips x D
                  / wall. The wall time is at least round trips x D / in flight.
With --strace, the converter runs once more under `strace -f -c -w` (the
wall time spent in each system call, summed over threads), cold and on the
share; strace slows every call, so only its shares count, not its times.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

import conditions
import run_bench


def disk_stat(folder):
    """The block device counters of the disk under `folder`, or None."""
    dev = os.stat(folder).st_dev
    path = "/sys/dev/block/%d:%d/stat" % (os.major(dev), os.minor(dev))
    try:
        with open(path) as f:
            fields = [int(x) for x in f.read().split()]
    except OSError:
        return None
    return {"reads": fields[0], "read_ms": fields[3]}


def measured(cmd):
    """Runs `cmd` (output dropped) and returns its wall time and rusage."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, {
        "cpu": (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime),
        "inblock": after.ru_inblock - before.ru_inblock,
        "nvcsw": after.ru_nvcsw - before.ru_nvcsw,
    }


def programs(conv):
    return [[conv, "--version"], ["sh", "-c", "cat /dev/null; head -c 0 /dev/null; xargs true < /dev/null"],
            ["strace", "-V"]]


def strace_summary(cmd, before):
    """The top lines of `strace -f -c -w` for one run of `cmd`."""
    out = os.path.join(tempfile.gettempdir(), "nolvar-profile-strace.txt")
    before()
    subprocess.run(["strace", "-f", "-c", "-w", "-o", out, *cmd], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(out) as f:
        lines = f.read().splitlines()
    return "\n".join(lines[:9] + [lines[-1]])


def profile_cold(args, folder, commands):
    refusal = conditions.cold_cache_refusal()
    if refusal is not None:
        print("cold: SKIPPED, the page cache cannot be dropped here: " + refusal)
        return
    print("== cold cache, %s" % folder)
    print("%-26s %7s %6s %8s %7s %7s %10s %9s" % ("run", "wall s", "CPU s", "CPU/wall", "waits", "MB in",
                                                 "disk reads", "in flight"))
    for label, cmd in commands.items():
        conditions.drop_caches(programs(args.converter))
        d0 = disk_stat(folder)
        wall, use = measured(cmd)
        d1 = disk_stat(folder)
        reads = in_flight = float("nan")
        if d0 and d1:
            reads = d1["reads"] - d0["reads"]
            in_flight = (d1["read_ms"] - d0["read_ms"]) / 1000 / wall
        print("%-26s %7.3f %6.3f %8.2f %7d %7.1f %10.0f %9.1f" % (label, wall, use["cpu"], use["cpu"] / wall,
                                                                use["nvcsw"], use["inblock"] * 512 / 1e6, reads,
                                                                in_flight))
    if args.strace:
        for label in ("W-A", "W-B"):
            print("\n%s, cold, strace -f -c -w:" % label)
            print(strace_summary(commands[label], lambda: conditions.drop_caches(programs(args.converter))))


def profile_share(args, folder):
    print("== share: latency_fs at %g ms a round trip, mounted anew for every run" % args.delay_ms)
    stats = os.path.join(tempfile.mkdtemp(prefix="nolvar-profile-"), "stats.txt")
    subprocess.run(run_bench.cat_files(folder), check=True)  # the server has the files in memory
    parent, name = os.path.split(folder)
    print("%-26s %7s %6s %8s %7s %8s %6s %8s %6s %9s" % ("run", "wall s", "CPU s", "CPU/wall", "waits", "lookups",
                                                        "opens", "listing", "reads", "in flight"))
    labels = list(run_bench.small_commands(args, folder))
    try:
        for k, label in enumerate(labels):
            with conditions.share(args.latency_fs, parent, args.delay_ms, stats) as point:
                cmd = run_bench.small_commands(args, os.path.join(point, name))[label]
                wall, use = measured(cmd)
            c = conditions.read_stats(stats, k)
            trips = c["lookup/getattr"] + c["open"] + c["folder open"] + c["listing block"] + c["read"]
            print("%-26s %7.3f %6.3f %8.2f %7d %8d %6d %8d %6d %9.1f" % (
                label, wall, use["cpu"], use["cpu"] / wall, use["nvcsw"], c["lookup/getattr"], c["open"],
                c["folder open"] + c["listing block"], c["read"], trips * args.delay_ms / 1000 / wall))
        if args.strace:
            for label in ("W-A", "W-B"):
                with conditions.share(args.latency_fs, parent, args.delay_ms) as point:
                    cmd = run_bench.small_commands(args, os.path.join(point, name))[label]
                    print("\n%s, share, strace -f -c -w:" % label)
                    print(strace_summary(cmd, lambda: None))
    except conditions.Unavailable as e:
        print("share: SKIPPED, " + str(e))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--cold", action="store_true", help="page cache dropped (with --share: both; neither: both)")
    ap.add_argument("--share", action="store_true", help="on a latency_fs mount")
    ap.add_argument("--delay-ms", type=float, default=1.0)
    ap.add_argument("--strace", action="store_true", help="also the converter's system calls")
    ap.add_argument("--io-depth", help="passed on to nolvar-convert --io-depth")
    ap.add_argument("--converter", default=os.path.join(run_bench.ROOT, "build", "cli", "nolvar-convert"))
    ap.add_argument("--latency-fs", default=os.path.join(run_bench.ROOT, "build", "bench", "latency_fs"))
    ap.add_argument("--data", default=os.path.join(run_bench.HERE, "data"))
    args = ap.parse_args()
    folder = os.path.join(os.path.abspath(args.data), "w-ab5k")
    run_bench.generate(folder, run_bench.SMALL_FILES, 1001)
    both = not (args.cold or args.share)
    print("nproc %d, load %.1f %.1f %.1f" % ((os.cpu_count(),) + os.getloadavg()))
    if args.cold or both:
        profile_cold(args, folder, run_bench.small_commands(args, folder))
        print()
    if args.share or both:
        profile_share(args, folder)
    sys.stdout.flush()


if __name__ == "__main__":
    main()
