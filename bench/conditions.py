"""The conditions a benchmark run meets its folder in, other than a warm
page cache: a cold cache (dropped before the run) and a folder on a share
(a latency_fs mount, which answers every round trip after a fixed delay).

Each condition says when it cannot be had here (not root, no FUSE): the
caller prints the reason and skips what needs it.
"""
import contextlib
import os
import subprocess
import tempfile
import time

DROP_CACHES = "/proc/sys/vm/drop_caches"
# How long the mount's kernel keeps names and attributes (latency_fs
# --cache-seconds); a run that starts this long after the last one finds
# nothing cached, as on a first visit of the folder.
SHARE_CACHE_SECONDS = 1.0
MOUNT_REFUSED = 3  # latency_fs's exit status when the system refuses the mount


class Unavailable(Exception):
    """The condition cannot be had on this machine; the text says why."""


def cold_cache_refusal():
    """None when the page cache can be dropped here, else the reason."""
    if not os.path.exists(DROP_CACHES):
        return DROP_CACHES + " does not exist"
    try:
        with open(DROP_CACHES, "w") as f:
            f.write("1\n")
    except OSError as e:
        return "%s is not writable (%s)" % (DROP_CACHES, e.strerror)
    return None


def drop_caches(programs=()):
    """Writes dirty pages out, then drops the page cache, names and inodes,
    so that the next run reads its folder from the disk. The programs (each
    an argument list that returns at once, such as ["cat", "/dev/null"]) are
    run afterwards, so that loading them is not counted against a run."""
    os.sync()
    with open(DROP_CACHES, "w") as f:
        f.write("3\n")
    for cmd in programs:
        subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def unmount(point):
    """Unmounts a FUSE mount, waiting out a moment of being busy."""
    for _ in range(10):
        if subprocess.run(["fusermount3", "-u", point], capture_output=True).returncode == 0:
            return
        time.sleep(0.3)
    subprocess.run(["fusermount3", "-uz", point], capture_output=True)


@contextlib.contextmanager
def share(latency_fs, source, delay_ms, stats=None):
    """Mounts `source` through latency_fs (D = delay_ms per round trip) at a
    new folder and yields that folder; unmounts on the way out. With
    `stats`, latency_fs appends its counts of round trips to that file when
    unmounted. Raises Unavailable when the mount cannot be made here."""
    if not os.path.exists(latency_fs):
        raise Unavailable("%s is not built (libfuse 3 missing when configured?)" % latency_fs)
    if not os.path.exists("/dev/fuse"):
        raise Unavailable("/dev/fuse does not exist")
    point = tempfile.mkdtemp(prefix="nolvar-share-")
    cmd = [latency_fs, "--delay-ms", str(delay_ms), "--cache-seconds", str(SHARE_CACHE_SECONDS)]
    if stats:
        cmd += ["--stats", stats]
    try:
        done = subprocess.run(cmd + [source, point], capture_output=True, text=True)
    except OSError as e:
        os.rmdir(point)
        raise Unavailable("latency_fs cannot be started: %s" % e)
    if done.returncode != 0:
        os.rmdir(point)
        if done.returncode == MOUNT_REFUSED:
            raise Unavailable("FUSE cannot be mounted here: " + done.stderr.strip())
        raise RuntimeError("latency_fs failed (status %d): %s" % (done.returncode, done.stderr.strip()))
    try:
        yield point
    finally:
        unmount(point)
        os.rmdir(point)


def wait_share_cache():
    """Waits until the mount's kernel has forgotten the names it looked up."""
    time.sleep(SHARE_CACHE_SECONDS + 0.2)


def read_stats(stats, before=0):
    """The counts latency_fs wrote as the `before`-th line of `stats` (it
    writes one line per mount, as it ends), as a dict of name: number."""
    for _ in range(100):  # the daemon writes just after the unmount returns
        with contextlib.suppress(OSError), open(stats) as f:
            lines = f.read().splitlines()
            if len(lines) > before:
                line = lines[before]
                fields = {}
                for part in line.split("(")[0].strip().rstrip(",").split(", "):
                    name, number = part.rsplit(" ", 1)
                    fields[name] = int(number)
                fields["bytes"] = int(line.split("(")[1].split()[0])
                return fields
        time.sleep(0.05)
    return None
