"""Compares builds of nolvar-convert on one workload of run_bench.py.

    compare.py [--workload A|B|C] [--jobs N] [--rounds N] CONVERTER CONVERTER...

Each round reads the folder once with cat (so that every build meets a warm
cache) and then runs every converter once, in an order that rotates from
round to round; a change is worth believing only when it shows here, since
this machine's speed drifts between separate runs. Prints the best, first
quartile and median time of each converter, as wall time and as processor
time (user + system, from wait4), which other programs on the machine move
far less. The folders are those that run_bench.py generates under
bench/data.
"""
import argparse
import os
import subprocess
import time

import run_bench


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--workload", choices="ABC", default="A")
    ap.add_argument("--jobs", default="0")
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--data", default=os.path.join(run_bench.HERE, "data"))
    ap.add_argument("converters", nargs="+")
    args = ap.parse_args()

    folder = os.path.join(args.data, "w-c" if args.workload == "C" else "w-ab")
    freqs = run_bench.SPREAD_FREQS if args.workload == "B" else run_bench.DEFAULT_FREQS
    times = {c: [] for c in args.converters}
    cpu = {c: [] for c in args.converters}
    for r in range(args.rounds):
        subprocess.run(run_bench.cat_files(folder), check=True)
        k = r % len(args.converters)
        for conv in args.converters[k:] + args.converters[:k]:
            cmd = run_bench.convert_command(conv, folder, freqs, "compare", args.jobs)
            t0 = time.perf_counter()
            p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(p.pid, 0)
            times[conv].append(time.perf_counter() - t0)
            p.returncode = os.waitstatus_to_exitcode(status)  # already reaped
            if p.returncode != 0:
                raise subprocess.CalledProcessError(p.returncode, cmd)
            cpu[conv].append(usage.ru_utime + usage.ru_stime)
    print("W-%s --jobs %s, %d rounds" % (args.workload, args.jobs, args.rounds))
    for conv in args.converters:
        t, c = sorted(times[conv]), sorted(cpu[conv])
        print("%-50s best %.4f  q1 %.4f  median %.4f  | cpu best %.4f  q1 %.4f  median %.4f" % (
            conv, t[0], t[len(t) // 4], t[len(t) // 2], c[0], c[len(c) // 4], c[len(c) // 2]))


if __name__ == "__main__":
    main()
