#!/usr/bin/python3
"""Makes a random data folder full of the oddities real and hostile folders
hold, and random option sets to convert it with.

    gen_edge_folder.py --seed N --out DIR

creates DIR (which must not exist yet) and prints one suggested set of
nolvar-convert options for it. The same seed always gives the same folder
and options. Library use: generate(seed, folder) -> FolderInfo, and
random_options(rng, info) -> Options.
"""

import argparse
import datetime
import os
import random
import shlex
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from nolvar_ref import time_value  # noqa: E402

SJIS_NIHON = b"\x93\xfa\x96\x7b"  # "日本" in Shift_JIS
UTF8_DATA = "データ".encode()
INT32_MAX = 2**31 - 1


class FolderInfo:
    """What the options generator needs to know about a folder."""

    def __init__(self):
        self.times = []        # 14-digit time stamps of the named files
        self.freqs = set()     # integer frequencies written in data lines
        self.base_freq = 0
        self.span = 0          # data lines cover base_freq .. base_freq+span


class Options:
    """One nolvar-convert option set; None means "option not given"."""

    def __init__(self):
        self.start = None
        self.end = None
        self.freq = None      # list of box texts (bytes), at most 20
        self.out = None
        self.jobs = None

    def args(self, times=True):
        """Command-line arguments (bytes), always in the --name=value form; without
        --start and --end when `times` is false."""
        out = []
        if self.start is not None and times:
            out.append(b"--start=" + self.start)
        if self.end is not None and times:
            out.append(b"--end=" + self.end)
        if self.freq is not None:
            out.append(b"--freq=" + b",".join(self.freq))
        if self.out is not None:
            out.append(b"--out=" + self.out)
        if self.jobs is not None:
            out.append(b"--jobs=" + str(self.jobs).encode())
        return out

    def describe(self):
        """The arguments for a shell; bytes that are not UTF-8 show as \\xNN."""
        return " ".join(shlex.quote(a.decode("utf-8", "backslashreplace")) for a in self.args())


def stamp(t):
    return t.strftime("%Y%m%d%H%M%S").encode()


# ---------------------------------------------------------------- file text

class FileMaker:
    """Builds the bytes of one measurement file from a list of lines, each
    ended by a random terminator."""

    def __init__(self, rng, info):
        self.rng = rng
        self.info = info

    def pick(self, *weighted):
        """weighted: (weight, value) pairs."""
        total = sum(w for w, _ in weighted)
        x = self.rng.uniform(0, total)
        for w, v in weighted:
            x -= w
            if x <= 0:
                return v
        return weighted[-1][1]

    def write_line(self, t):
        rng = self.rng
        fields = [b"%04d" % t.year, b"%02d" % t.month, b"%02d" % t.day,
                  b"%02d" % t.hour, b"%02d" % t.minute, b"%02d" % t.second]
        kind = self.pick((10, "plain"), (1, "unpadded"), (1, "extra"),
                         (1, "eleven"), (1, "many"), (1, "few"), (1, "bytes"),
                         (1, "lf"), (1, "label"), (1, "long"), (1, "exact"))
        label = b"Write"
        if kind == "unpadded":
            fields = [str(int(f)).encode() for f in fields]
        elif kind == "extra":
            fields += [b"JST"]
        elif kind == "eleven":
            fields += [b"a", b"b", b"c", b"d"]  # 11 fields in all
        elif kind == "many":
            fields += [b"x%d" % i for i in range(rng.randint(5, 9))]
        elif kind == "few":
            fields = fields[: rng.randint(0, 5)]
        elif kind == "bytes":
            i = rng.randrange(6)
            fields[i] = rng.choice([SJIS_NIHON, b"\x00" + fields[i], b" " + fields[i] + b" ",
                                    b"\x82\xa0\x00\x81", b"\t" + fields[i]])
        elif kind == "lf":
            i = rng.randrange(6)
            fields[i] = fields[i][:1] + b"\n" + fields[i][1:]
        elif kind == "label":
            label = rng.choice([b"Writer", b"Write Time", b"Write:", b"Write\x00"])
        elif kind == "long":
            fields[5] += b" " * rng.choice([32767, 33000, 40000])
        elif kind == "exact":
            # A line of 32767 or 32768 bytes: the longest Get_Items accepts, and one more.
            line = b",".join([label] + fields)
            fields[5] += b" " * (rng.choice([32767, 32768]) - len(line))
        return b",".join([label] + fields)

    def freq_text(self, f):
        rng = self.rng
        kind = self.pick((60, "plain"), (1, "spaces"), (1, "half"), (1, "point"),
                         (1, "plus"), (1, "exp"), (1, "frac"), (0.5, "zeros"), (0.15, "tab"),
                         (0.1, "hex"), (0.15, "lf"), (0.1, "group"))
        s = str(f).encode()
        if kind == "spaces":
            return b" " * rng.randint(1, 3) + s + b" " * rng.randint(0, 2)
        if kind == "half":
            return str(f).encode() + b".5"
        if kind == "point":
            return s + rng.choice([b".", b".0", b".000"])
        if kind == "plus":
            return b"+" + s if f >= 0 else s
        if kind == "exp" and f > 9:
            return s[:1] + b"." + s[1:] + b"e" + str(len(s) - 1).encode()
        if kind == "frac":
            # Texts whose nearest double is a half: rounding goes by the double.
            return s + rng.choice([b".49", b".51", b".4999999999", b"e0", b".50000000001",
                                   b".4999999999999999999999", b"e+00", b".5e0"])
        if kind == "zeros":
            return b"000" + s if f >= 0 else s
        if kind == "tab":
            return s + b"\t"
        if kind == "hex":
            return b"0x%x" % f if f >= 0 else s
        if kind == "lf":
            return s[:2] + b"\n" + s[2:]
        if kind == "group" and f >= 1000:
            return s[:-3] + b"," + s[-3:]  # a grouping comma splits the line
        return s

    def value_text(self):
        rng = self.rng
        kind = self.pick((30, "level"), (6, "odd"))
        if kind == "level":
            return b"%.2f" % rng.uniform(-110, -40)
        return rng.choice([
            b"1e-7", b"1E-07", b"123456789012345678", b"-1e60", b"-1e50", b"-1E+50",
            b"-1.0000000000001e50", b"0", b"-0.0", b"-0", b".5", b"5.", b"-.25e1",
            b" -12.5 ", b"\t-3", b"-3\t", b"1e400", b"-1e400", b"1e-400", b"2.5e-310",
            b"4.9e-324", b"0.1", b"1234567890.12345678", b"999999999999999.5",
            b"99999999999999.99", b"0.000001", b"0.0000001", b"1e15", b"1e14",
            b"123456789012345", b"1234567890123456", b"", b" ", b"abc", b"inf",
            b"nan", b"1_000", b"0x10", b"1,5", b"+7", b"1e", b"1e+", b"\x00",
            b"-85.23\x00", b"2,3e2", b"-9.999999999999995e-7", b"1.5e20",
            b"0.30000000000000004", b"1.00000000000000049", b"9.999999999999995e14",
            b"999999999999999.4", b"0.00000099999999999999", b"2e-324", b"3e-324",
            b"\xa012", b"0e999999", b"1e-99999999999999999999", b"-0e0",
            b"0.1000000000000000055511151231257827", b"+.5", b"-.5e-0", b"1E+014"])

    def data_line(self, f):
        rng = self.rng
        ftext = self.freq_text(f)
        value = self.value_text()
        kind = self.pick((40, "three"), (1, "two"), (1, "many"), (0.2, "one"),
                         (0.1, "comma0"))
        if kind == "two":
            return ftext + b"," + value
        if kind == "many":
            return ftext + b"," + value + b",0,1,2,extra"
        if kind == "one":
            return ftext
        if kind == "comma0":
            return b"," + ftext + b"," + value + b",0"
        return ftext + b"," + value + b"," + rng.choice([b"0", b"1", b""])

    def long_data_line(self, f):
        """Lines around the 16-bit comma position limits."""
        rng = self.rng
        s = str(f).encode()
        kind = rng.choice(["first", "second", "third", "nocomma"])
        if kind == "first":
            # First comma at position 32767 + d (the number padded with blanks).
            d = rng.choice([-1, 0, 1, 2000])
            return b" " * (32767 + d - 1 - len(s)) + s + b",-50.5,0"
        if kind == "second":
            # Second comma at position 32767 + d.
            d = rng.choice([-1, 0, 1, 5000])
            head = s + b","
            return head + b" " * (32767 + d - 1 - len(head) - 3) + b"-50" + b",0"
        if kind == "third":
            return s + b",-60.25," + b"x" * rng.choice([33000, 40000])
        return s + b" " * 40000  # no comma at all: not a number field

    def body(self, t):
        """The lines of one file, before the terminators are chosen."""
        rng = self.rng
        info = self.info
        lines = [rng.choice([b"Model,NOLVAR-10", b"Model,NOLVAR-20"]),
                 b"Serial,%d" % rng.randint(1000, 9999)]
        shape = self.pick((12, "normal"), (1, "nowrite"), (1, "nodata"), (1, "eof"),
                          (1, "headingonly"), (1, "twowrites"), (1, "lower"),
                          (1, "writeafter"), (1, "noheading"), (0.5, "empty"),
                          (0.5, "crs"), (0.5, "junk"))
        if shape == "empty":
            return None, b""
        if shape == "crs":
            return None, b"\r" * rng.randint(1, 5)
        if shape == "junk":
            return None, bytes(rng.randrange(256) for _ in range(rng.randint(1, 200)))
        if shape != "nowrite":
            lines.append(self.write_line(t))
        if shape == "twowrites":
            # The second line is short: the splitter's stale slots show through.
            lines.append(b"Write," + b"%04d" % (t.year + 1))
        if shape == "lower":
            lines.append(b"write,1999,01,01,00,00,00")
        lines.append(b"Comment," + rng.choice([b"test", SJIS_NIHON, b"a,b,c", b""]))
        lines.append(rng.choice([b"[data]", b" [DATA]", b"[DAT", b"Info,[DATA]"]))
        if shape == "nodata":
            return lines, None
        lines.append(rng.choice([b"[DATA]", b"[DATA", b"[DATA 1]", b"[DATA]]x,1,2"]))
        if shape == "eof":
            return lines, None
        if shape != "noheading":
            lines.append(b"Freq(kHz),Level(dBm),Flag")
        if shape == "headingonly":
            return lines, None
        if shape == "writeafter":
            lines.append(b"Write,2011,01,01,00,00,00")
        f = info.base_freq - rng.randint(0, 3)
        count = rng.randint(info.span // 2, info.span + 6)
        for _ in range(count):
            step = self.pick((20, 1), (2, 0), (2, 2), (1, -1), (1, -3), (0.5, 5))
            f += step
            if f > INT32_MAX + 2:
                break
            info.freqs.add(f)
            if rng.random() < 0.02:
                lines.append(self.long_data_line(f))
            else:
                lines.append(self.data_line(f))
            if rng.random() < 0.005:
                lines.append(b"")  # an empty line ends the reading
        tail = self.pick((8, None), (1, b"[END]"), (1, b""), (1, b"Total,1,2"))
        if tail is not None:
            lines.append(tail)
        return lines, None

    def block_edge_bytes(self, t):
        """A well-formed file whose line ends straddle a power-of-two offset
        (where a reader's block ends): the CR at offset edge - 1 + shift, then
        LF (or a lone CR). The edge falls in the header or in the data."""
        rng = self.rng
        info = self.info
        edge = rng.choice([512, 1024, 4096, 8192, 16384, 65536, 131072, 262144])
        shift = rng.choice([-2, -1, 0, 0, 1])
        edge_term = self.pick((4, b"\r\n"), (1, b"\r"))
        in_header = rng.random() < 0.3
        out = bytearray(b"Model,NOLVAR-20\r\nSerial,4711\r\n")

        def pad_to_edge(prefix):
            # One line "prefix + filler" whose terminator starts at the edge.
            filler = edge - 1 + shift - len(out) - len(prefix)
            if filler >= 0:
                out.extend(prefix + b"x" * filler + edge_term)
            else:
                out.extend(prefix + edge_term)

        if in_header:
            pad_to_edge(b"Comment,")
        out += self.write_line(t) + b"\r\n" + b"[DATA]\r\nFreq(kHz),Level(dBm),Flag\r\n"
        count = info.span + rng.randint(0, 6)
        at = rng.randrange(count)
        fill = 0 if in_header else max(0, (edge - 200 - len(out)) // max(at, 1) - 20)
        f = info.base_freq - rng.randint(0, 3)
        for i in range(count):
            f += 1
            info.freqs.add(f)
            head = b"%d,%s," % (f, b"%.2f" % rng.uniform(-110, -40))
            if not in_header and i == at:
                pad_to_edge(head)
            else:
                out += head + b"y" * rng.randint(0, fill) + b"\r\n"
        return bytes(out)

    def file_bytes(self, t):
        rng = self.rng
        if rng.random() < 0.04:
            return self.block_edge_bytes(t)
        lines, raw = self.body(t)
        if lines is None:
            return raw
        style = self.pick((12, "crlf"), (1, "cr"), (1, "mixed"), (0.3, "lf"))
        out = bytearray()
        for i, line in enumerate(lines):
            out += line
            last = i == len(lines) - 1
            if style == "crlf":
                term = b"\r\n"
            elif style == "cr":
                term = b"\r"
            elif style == "lf":
                term = b"\n"  # the whole file is one line
            else:
                term = rng.choice([b"\r\n", b"\r", b"\n", b"\r\r\n", b"\n\r"])
            if last:
                term = self.pick((6, term), (2, b""), (1, b"\r"), (1, b"\r\n\r\n"))
            out += term
        return bytes(out)


# ---------------------------------------------------------------- folder

def special_names(rng, t_first, t_after):
    """Names whose time stamps or shapes are odd, with their kind."""
    a = stamp(t_first)
    b = stamp(t_after)
    return rng.sample([
        (a[:4] + b"." + a[4:6] + b"." + a[6:8] + b".csv", "file"),
        (a + b".bak.csv", "file"),
        (a + b"_2.csv", "file"),
        (a + b".5.csv", "file"),
        (b"2.0110708e13.csv", "file"),
        (a + b"e-0.csv", "file"),
        (a[:4] + b" " + a[4:] + b".csv", "file"),
        (a[:6] + b"\t" + a[6:] + b".csv", "file"),
        (a[:8] + b"\n" + a[8:] + b".csv", "file"),
        (b"+" + a + b".csv", "file"),
        (b"-5.csv", "file"),
        (b".csv", "file"),
        (b"A.csv", "file"),
        (b"a.csv", "file"),
        (b"_b.csv", "file"),
        (b"Zz.CSV", "file"),
        (b"data.csv", "file"),
        (a + UTF8_DATA + b".csv", "file"),
        (a + b"\x83f\x81[\x83^.csv", "file"),  # Shift_JIS bytes, invalid UTF-8
        (b + b".xml", "file"),
        (b + b".XML", "file"),
        (b + b".txt", "file"),
        (b + b".csv.bak", "file"),
        (b + b".csv", "dir"),
        (b"9e99.xml", "file"),
        (b"9e99.csv", "file"),
        (b"99999999999999.csv", "file"),
        (b + b"1.csv", "broken"),
        (b + b"2.csv", "loop"),
        (a + b"1.csv", "link"),
        (a + b"2.csv", "dirlink"),
        (a + b"3.csv", "fifo"),
        (a + b"4.csv", "socket"),
    ], rng.randint(2, 9))


def make_entry(folder, name, kind, content, rng):
    path = os.path.join(folder, name)
    if kind == "file":
        with open(path, "wb") as f:
            f.write(content)
    elif kind == "dir":
        os.mkdir(path)
        with open(os.path.join(path, b"inner.csv"), "wb") as f:
            f.write(content)
    elif kind == "broken":
        os.symlink(b"does-not-exist.csv", path)
    elif kind == "loop":
        os.symlink(name, path)  # a link to itself: cannot be resolved
    elif kind == "link":
        target = os.path.join(folder, b"store")
        os.makedirs(target, exist_ok=True)
        real = os.path.join(target, b"real%d.dat" % rng.randrange(10**6))
        with open(real, "wb") as f:
            f.write(content)
        os.symlink(os.path.relpath(real, folder), path)
    elif kind == "dirlink":
        os.makedirs(os.path.join(folder, b"store"), exist_ok=True)
        os.symlink(b"store", path)
    elif kind == "fifo":
        os.mkfifo(path)
    elif kind == "socket":
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.bind(path)
        except OSError:
            pass  # path too long for a socket address: leave it out
        finally:
            s.close()


def generate(seed, folder):
    """Fills folder (created here) with a random set of entries."""
    rng = random.Random(seed)
    info = FolderInfo()
    info.base_freq = rng.choice([1952000] * 6 + [0, 100, INT32_MAX - 20])
    info.span = rng.randint(10, 30)
    maker = FileMaker(rng, info)
    folder = os.fsencode(folder)
    os.makedirs(folder)

    t0 = datetime.datetime(2011, 7, 8, 10, 0, 0) + datetime.timedelta(
        minutes=rng.randint(0, 60 * 24 * 400))
    count = rng.randint(8, 40)
    t = t0
    times = []
    for _ in range(count):
        times.append(t)
        t += datetime.timedelta(seconds=rng.choice([60] * 8 + [1, 0, 3600]))
    t_after = t
    for t in times:
        name = stamp(t) + maker.pick((20, b".csv"), (1, b".CSV"), (1, b".Csv"),
                                     (1, b".xml"), (0.5, b".txt"))
        if not os.path.lexists(os.path.join(folder, name)):
            make_entry(folder, name, "file", maker.file_bytes(t), rng)
            info.times.append(stamp(t))
        if rng.random() < 0.05:
            # The same time stamp in another letter case: the tie-break order counts.
            other = stamp(t) + b".CSV"
            if not os.path.lexists(os.path.join(folder, other)):
                make_entry(folder, other, "file", maker.file_bytes(t), rng)
    # Names that sort before the time stamps take the first time stamp mostly,
    # so that they end the run's loop only now and then.
    t_odd = times[0] if rng.random() < 0.7 else times[rng.randrange(len(times))]
    specials = special_names(rng, t_odd, t_after)
    if rng.random() < 0.04:
        specials.append((b"1e400.csv", "file"))  # an infinite time: ends the loop at once
    for name, kind in specials:
        if not os.path.lexists(os.path.join(folder, name)):
            make_entry(folder, name, kind, maker.file_bytes(times[0]), rng)
    if rng.random() < 0.2:
        # A table from an earlier run, which a refused run must leave alone.
        os.makedirs(os.path.join(folder, b"ConvFile"))
        with open(os.path.join(folder, b"ConvFile", b"ConvFile110708100149.csv"), "wb") as f:
            f.write(b"older table\r\n")
    elif rng.random() < 0.03:
        with open(os.path.join(folder, b"ConvFile"), "wb") as f:
            f.write(b"a file where the output folder should be\r\n")
    info.times.sort()
    return info


# ---------------------------------------------------------------- options

def time_text(rng, info, after):
    """A start or end text near the folder's time stamps."""
    base = 20110708100000
    if info.times:
        # Start texts lean early and end texts late, so most windows hold files.
        pair = (int(rng.choice(info.times)), int(rng.choice(info.times)))
        base = max(pair) if after else min(pair)
    kind = rng.choice(["stamp"] * 8 + ["shift", "odd"])
    if kind == "stamp":
        return str(base).encode()
    if kind == "shift":
        return str(base + rng.choice([-1, 1, -100, 100])).encode()
    s = str(base).encode()
    return rng.choice([
        s[:4] + b" " + s[4:], s[:8] + b"\t" + s[8:], s[:6] + b"\n" + s[6:], s + b"abc",
        b"+" + s, s + b".5", s[:1] + b"." + s[1:] + b"e13", s + b"e", b"", b"0", b"-1",
        b"1e400" if after else b"-1e400", b"  ", b"x" + s, b"\r" + s,
        b"21001231235959" if after else b"20110101000000", b".5", b"-.5", b"5.", b"+.5e1",
        b"1e+", b"0" + s, s + b"e0", s + b"\xa0"])


def freq_box(rng, info, f):
    """One box text for frequency f, sometimes in an odd spelling."""
    s = str(f).encode()
    return rng.choice([s] * 12 + [
        b" " + s + b" ", s + b".0", s + b".5", b"+" + s, s + b".",
        s[:1] + b"." + s[1:] + b"e" + str(len(s) - 1).encode() if f > 9 else s])


def random_options(rng, info):
    o = Options()
    r = rng.random()
    if r < 0.6:
        o.start = time_text(rng, info, False)
        o.end = time_text(rng, info, True)
        if rng.random() < 0.85 and not o.start.strip() == b"" and not o.end.strip() == b"":
            # Mostly a forward window (a reversed one is refused).
            if time_value(o.end) < time_value(o.start):
                o.start, o.end = o.end, o.start
    elif r < 0.7:
        o.start = rng.choice([b"0", b"", b"-1", b"-10"])
        o.end = rng.choice([None, time_text(rng, info, True)])
    elif r < 0.8:
        o.start = o.end = time_text(rng, info, True)

    lo = info.base_freq - 2
    hi = info.base_freq + info.span + 4
    pool = sorted(info.freqs) or list(range(lo, hi))
    kind = rng.choice(["default", "default", "sorted", "sorted", "sorted", "blanks",
                       "decreasing", "dups", "allblank", "few", "bad", "wild"])
    if kind == "default":
        o.freq = None
    elif kind == "sorted":
        n = rng.randint(1, 20)
        picks = sorted(rng.sample(pool, min(n, len(pool))))
        o.freq = [freq_box(rng, info, f) for f in picks]
    elif kind == "blanks":
        picks = sorted(rng.sample(pool, min(rng.randint(1, 12), len(pool))))
        boxes = [freq_box(rng, info, f) for f in picks]
        while len(boxes) < 20 and rng.random() < 0.8:
            boxes.insert(rng.randint(0, len(boxes)), rng.choice([b"", b" "]))
        o.freq = boxes
    elif kind == "decreasing":
        picks = sorted(rng.sample(pool, min(rng.randint(2, 20), len(pool))), reverse=True)
        o.freq = [freq_box(rng, info, f) for f in picks]
    elif kind == "dups":
        picks = sorted(rng.choice(pool) for _ in range(rng.randint(2, 20)))
        o.freq = [freq_box(rng, info, f) for f in picks]
    elif kind == "allblank":
        o.freq = [rng.choice([b"", b" "]) for _ in range(rng.randint(1, 20))]
    elif kind == "few":
        o.freq = [freq_box(rng, info, rng.choice(pool))]
    elif kind == "bad":
        boxes = [freq_box(rng, info, f) for f in sorted(rng.sample(pool, min(5, len(pool))))]
        boxes.insert(rng.randint(0, len(boxes)), rng.choice([
            b"abc", b"1952008\t", b"2147483648", b"-2147483649", b"2147483647.5", b"  ",
            b"1e400", b"0x10", b"1_000", b"\t", b"inf", b"nan", b"1952008a", b"--1"]))
        o.freq = boxes[:20]
    else:
        o.freq = [rng.choice([
            b"0", b"-1", b"2147483647", b"-2147483648", b"-2147483648.5", b"2147483646.5",
            b"1e3", b".5", b"1.5", b"2.5", b" 100 ", b"", b" ", b"1e-400", b"-0", b"000123",
            b"2147483647.4999999", b"-2147483648.4999", b"1952009.4999999999999999999",
            str(rng.choice(pool)).encode()]) for _ in range(rng.randint(1, 20))]

    r = rng.random()
    if r < 0.15:
        o.out = rng.choice([b"table", "変換結果".encode(), b"with space", b"-dash",
                            b"", b"x" * 251, b"x" * 252, b"a/b"])
    return o


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--out", required=True, help="folder to create")
    args = parser.parse_args()
    info = generate(args.seed, args.out)
    options = random_options(random.Random(args.seed * 7919 + 1), info)
    print("--folder=%s %s" % (shlex.quote(args.out), options.describe()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
