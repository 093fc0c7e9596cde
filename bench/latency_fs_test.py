#!/usr/bin/python3
"""Checks the share stand-in: a conversion on a latency_fs mount writes the
same table bytes as one on the folder itself, the table lands in the source
folder's ConvFile, a second run replaces it there, and file contents are not
kept from one open to the next.

    latency_fs_test.py LATENCY_FS NOLVAR_CONVERT

Skips (exit 77) with a message where FUSE cannot be mounted, as in a
container without /dev/fuse.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
MOUNT_REFUSED = 3  # latency_fs's exit status when the system refuses the mount
DEFAULT_FREQS = ",".join(str(1952008 + min(i, 9)) for i in range(20))
SPREAD_FREQS = ",".join(str(1952000 + 3 * (i + 1)) for i in range(20))


def mount(fs, source, point, *options):
    """Mounts, or returns the reason the system refused (None when mounted)."""
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse"
    done = subprocess.run([fs, *options, source, point], capture_output=True, text=True)
    if done.returncode == 0:
        return None
    if done.returncode == MOUNT_REFUSED:
        return done.stderr.strip()
    sys.exit("latency_fs failed (status %d): %s" % (done.returncode, done.stderr.strip()))


def unmount(point):
    for args in (["-u"], ["-u"], ["-uz"]):
        if subprocess.run(["fusermount3", *args, point], capture_output=True).returncode == 0:
            return
        time.sleep(0.5)


def wait_for_file(path):
    """The daemon writes its counts as it ends, just after the unmount returns."""
    for _ in range(100):
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return
        time.sleep(0.05)
    sys.exit("latency_fs wrote no counts to " + path)


def convert(conv, folder, freqs, jobs):
    subprocess.run([conv, "--folder", folder, "--freq=" + freqs, "--out", "t", "--jobs", jobs], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, "ConvFile", "t.csv"), "rb") as f:
        return f.read()


def main():
    fs, conv = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="latency-fs-test-")
    source, point = os.path.join(work, "src"), os.path.join(work, "mnt")
    os.mkdir(point)
    try:
        subprocess.run([sys.executable, os.path.join(HERE, "gen_bench_folder.py"), "--files", "60", "--lines",
                        "60", "--out", source], check=True, stdout=subprocess.DEVNULL)
        os.mkdir(os.path.join(source, "sub"))
        with open(os.path.join(source, "notes.txt"), "wb") as f:
            f.write(b"not a measurement\r\n")

        reason = mount(fs, source, point, "--delay-ms", "0.2")
        if reason is not None:
            print("SKIP: FUSE cannot be mounted here: " + reason)
            return SKIP
        try:
            for freqs in (DEFAULT_FREQS, SPREAD_FREQS):
                for jobs in ("0", "1"):
                    local = convert(conv, source, freqs, jobs)
                    shared = convert(conv, point, freqs, jobs)  # replaces the table of the local run
                    if local.count(b"\r\n") != 62:
                        sys.exit("the local table has %d lines, not 62" % local.count(b"\r\n"))
                    if shared != local:
                        sys.exit("the table through the mount differs (freqs %s, jobs %s)" % (freqs, jobs))
                    with open(os.path.join(source, "ConvFile", "t.csv"), "rb") as f:
                        if f.read() != shared:
                            sys.exit("the table written through the mount is not in the source's ConvFile")
            leftovers = sorted(set(os.listdir(os.path.join(source, "ConvFile"))) - {"t.csv"})
            if leftovers:
                sys.exit("left in ConvFile: %s" % leftovers)
        finally:
            unmount(point)

        # Contents are fetched anew at every open, however soon.
        stats = os.path.join(work, "stats.txt")
        reason = mount(fs, source, point, "--delay-ms", "0", "--stats", stats)
        if reason is not None:
            sys.exit("the second mount was refused: " + reason)
        try:
            name = os.path.join(point, "20110708100000.csv")
            with open(os.path.join(source, "20110708100000.csv"), "rb") as f:
                expected = f.read()
            for _ in range(2):
                with open(name, "rb") as f:
                    if f.read() != expected:
                        sys.exit("a file reads differently through the mount")
        finally:
            unmount(point)
        wait_for_file(stats)
        with open(stats) as f:
            counts = f.read()
        fields = dict((part.rsplit(" ", 1)[0], int(part.rsplit(" ", 1)[1]))
                      for part in counts.split("(")[0].strip().rstrip(",").split(", "))
        if fields["open"] != 2 or fields["read"] < 2:
            sys.exit("two opens should read twice through the mount, counts: " + counts)
        print("latency_fs: tables equal through the mount; every open reads anew (%s)" % counts.strip())
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
