#!/usr/bin/python3
"""Reference model of band occupancy (nolvar-occupancy), written for clarity.

Computes, from the definitions and never optimised, the three tables the
command writes for a data folder: per interval and frequency (or channel),
per recording, and the runs at or above a limit. The files are selected and
read as a conversion of every kHz of the range would read them (nolvar_ref).

Definitions:
- A level compares after rounding to 0.01 dB, halves away from zero, clamped
  to +-327.67 dB; a sample is occupied when it is at or above the threshold.
- The noise floor of a recording: the 10th percentile, nearest rank, of its
  rounded levels in the range. Automatic threshold: floor + margin; for a
  channel of N kHz: floor + round(10 log10 N, 0.01) + margin.
- A channel START:WIDTH:COUNT covers [START + k WIDTH, START + (k+1) WIDTH);
  it has a sample only where all its frequencies lie in the range and have a
  level; its level is its band power, 10 log10 of the sum of 10^(L/10).
- Intervals of 15 min, 1 h or 1 day from 00:00 of the names' stamps (empty
  ones between the first and the last recording listed), or one interval
  from the first recording ("all").
- Mean: 10 log10 of the mean of 10^(L/10). Max, min, peaks: exact levels.
- Exceedance: a run of consecutive recordings (time order) whose rounded level
  is at or above the limit; a recording without a level ends a run.

Library use: tables(folder, options) -> {"frequency": Table, "recording": ...}
where a Table holds the header bytes and rows of fields; a field is bytes, or
a float for a figure computed from powers (mean, band power), compared to
1e-9 dB.
"""

import datetime
import math
import os
import sys
from decimal import ROUND_HALF_UP, Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nolvar_ref  # noqa: E402

CENTI_BOUND = 32767
BOM = b"\xef\xbb\xbf"
CRLF = b"\r\n"
INTERVAL_SECONDS = {"15m": 900, "1h": 3600, "1d": 86400, "all": 0}
INTERVAL_TEXT = {"15m": "15分 (15m)", "1h": "1時間 (1h)", "1d": "1日 (1d)",
                 "all": "全体 (all: 最初の記録から)"}


class Options:
    """What nolvar-occupancy is asked; levels in hundredths of a dB."""

    def __init__(self, low, high):
        self.start = nolvar_ref.DEFAULT_START
        self.end = nolvar_ref.DEFAULT_END
        self.low = low
        self.high = high
        self.automatic = True
        self.threshold = 600   # the margin when automatic, else the level
        self.interval = "1h"
        self.channels = None   # (start, width, count)
        self.limit = None


class Table:
    def __init__(self, header, heading):
        self.header = header
        self.heading = heading
        self.rows = []


def half_away(x):
    """x rounded to an integer, halves away from zero, exactly."""
    return int(Decimal(x).to_integral_value(rounding=ROUND_HALF_UP))


def centi(level):
    y = level * 100.0
    if y >= CENTI_BOUND:
        return CENTI_BOUND
    if y <= -CENTI_BOUND:
        return -CENTI_BOUND
    return max(-CENTI_BOUND, min(CENTI_BOUND, half_away(y)))


def power_sum(levels):
    return 10.0 * math.log10(math.fsum(10.0 ** (v / 10.0) for v in levels))


def power_mean(levels):
    return 10.0 * math.log10(math.fsum(10.0 ** (v / 10.0) for v in levels) / len(levels))


def centi_text(c):
    return ("-" if c < 0 else "") + "%d.%02d" % (abs(c) // 100, abs(c) % 100)


def percent_text(part, whole):
    return centi_text((part * 20000 + whole) // (2 * whole))


def level_text(v):
    return "%.2f" % v


def stamp_seconds(stamp):
    """Seconds since 1970 of a YYYYMMDDhhmmss stamp read as UTC, or None."""
    if not (10000101000000.0 <= stamp <= 99991231235959.0) or stamp != math.floor(stamp):
        return None
    v = int(stamp)
    try:
        t = datetime.datetime(v // 10**10, v // 10**8 % 100, v // 10**6 % 100,
                              v // 10**4 % 100, v // 100 % 100, v % 100)
    except ValueError:
        return None
    return int((t - datetime.datetime(1970, 1, 1)).total_seconds())


def stamp_text(seconds):
    t = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds)
    return "%04d-%02d-%02d %02d:%02d:%02d" % (t.year, t.month, t.day, t.hour, t.minute, t.second)


def visible(name):
    """A name as valid UTF-8: a byte outside a UTF-8 character as \\xHH, a backslash doubled."""
    out = []
    i = 0
    while i < len(name):
        for length in (1, 2, 3, 4):
            try:
                ch = name[i:i + length].decode("utf-8")
            except UnicodeDecodeError:
                continue
            out.append("\\\\" if ch == "\\" else ch)
            i += length
            break
        else:
            out.append("\\x%02X" % name[i])
            i += 1
    return "".join(out)


def field(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def read_range(path, low, high):
    """The (frequency, level) lines a conversion of every kHz of [low, high]
    takes from a file, in file order: its reading ends where nolvar_ref's
    read_meas_file would end for a table of those frequencies."""
    out = []
    try:
        with open(path, "rb") as f:
            content = f.read()
    except OSError:
        return out
    fields = [b""] * nolvar_ref.FIELD_SLOTS
    lines = nolvar_ref.split_lines(content)
    next_free = low  # the lowest frequency whose slot is still ahead
    in_data = False
    index = 0
    while index < len(lines):
        line = lines[index]
        index += 1
        if not in_data:
            if line[:5] == b"[DATA":
                if index >= len(lines):
                    return out
                index += 1
                in_data = True
            continue
        if not nolvar_ref.get_items2(line, fields):
            return out
        f = nolvar_ref.int32_value(fields[0])
        if f is None or f > high:
            return out
        if f < next_free:
            continue
        value = nolvar_ref.number_value(fields[1])
        if value is None:
            return out
        out.append((f, value))
        next_free = f + 1
    return out


def header(table, folder, o, counts, channel_offset):
    lines = [("表", table), ("フォルダ", visible(folder)),
             ("開始時刻", o.start.decode()), ("終了時刻", o.end.decode()),
             ("下限周波数(kHz)", str(o.low)), ("上限周波数(kHz)", str(o.high)),
             ("しきい値", "自動: 雑音レベル + %s dB" % centi_text(o.threshold) if o.automatic
              else "固定: %s dBm" % centi_text(o.threshold)),
             ("雑音レベル", "各記録の範囲内のレベルの10パーセンタイル (最近順位、0.01 dB単位): "
              "帯域の90%までが占有されていても雑音を表す"),
             ("区間", INTERVAL_TEXT[o.interval])]
    if o.channels:
        start, width, count = o.channels
        lines.append(("チャネル", "%d:%d:%d (下端:幅:数 kHz、帯域電力で判定、範囲の端をまたぐ"
                      "チャネルには標本がない)" % (start, width, count)))
        if o.automatic:
            lines.append(("チャネルのしきい値", "雑音レベル + 10·log10(%d) = %s dB + %s dB" % (
                width, centi_text(channel_offset), centi_text(o.threshold))))
    else:
        lines.append(("チャネル", "なし (1 kHzごと)"))
    lines.append(("限度", "%s dBm" % centi_text(o.limit) if o.limit is not None
                  else "なし (限度超過は --limit で指定)"))
    lines += [("一覧のファイル", str(counts["listed"])),
              ("選択したファイル", str(counts["selected"])),
              ("読んだファイル", str(counts["read"])),
              ("値のないファイル", str(counts["read"] - counts["with_values"])),
              ("日付でない名前のファイル", str(counts["undated"]))]
    if counts["undated"]:
        lines.append(("最初の日付でない名前", visible(counts["first_undated"])))
    text = "".join("# %s,%s\r\n" % (k, field(v)) for k, v in lines) + "\r\n"
    return BOM + text.encode()


def tables(folder, o):
    """The three tables for `folder` (bytes, as given to --folder)."""
    start = nolvar_ref.time_value(o.start)
    end = nolvar_ref.time_value(o.end)
    names = nolvar_ref.list_folder(folder)
    counts = {"listed": len(names), "selected": 0, "undated": 0, "first_undated": b"",
              "read": 0, "with_values": 0}
    recordings = []  # (seconds, name, {f: level}, [f in file order])
    for name in names:
        if name[-4:].upper() != b".CSV":
            continue
        file_time = nolvar_ref.time_value(name.split(b".", 1)[0])
        if file_time > end:
            break
        if not file_time >= start:
            continue
        counts["selected"] += 1
        seconds = stamp_seconds(file_time)
        if seconds is None:
            if counts["undated"] == 0:
                counts["first_undated"] = name
            counts["undated"] += 1
            continue
        lines = read_range(os.path.join(folder, name), o.low, o.high)
        counts["read"] += 1
        counts["with_values"] += 1 if lines else 0
        recordings.append((seconds, name, dict(lines), [f for f, _ in lines]))
    recordings.sort(key=lambda r: r[0])  # stable: listed order among equal times

    # Thresholds of each recording.
    floors = []
    for _, _, levels, _ in recordings:
        rounded = sorted(centi(v) for v in levels.values())
        rank = math.ceil(len(rounded) * 10 / 100)
        floors.append(rounded[rank - 1] if rounded else None)
    channel_offset = 0
    if o.channels:
        channel_offset = half_away(1000.0 * math.log10(o.channels[1]))

    # The columns and the level of each column in each recording.
    if o.channels:
        c_start, width, count = o.channels
        columns = [c_start + k * width for k in range(count)]
    else:
        columns = list(range(o.low, o.high + 1))

    def sample(r, k):
        """(exact level, threshold) of column k in recording r, or None."""
        levels = recordings[r][2]
        if o.channels:
            lo = columns[k]
            band = range(lo, lo + o.channels[1])
            if lo < o.low or band[-1] > o.high or any(f not in levels for f in band):
                return None
            level = power_sum([levels[f] for f in band])
            extra = channel_offset
        else:
            if columns[k] not in levels:
                return None
            level = levels[columns[k]]
            extra = 0
        threshold = floors[r] + extra + o.threshold if o.automatic else o.threshold
        return level, threshold

    # Intervals.
    length = INTERVAL_SECONDS[o.interval]
    starts = []
    if recordings:
        if length == 0:
            starts = [recordings[0][0]]
        else:
            t = recordings[0][0] // length * length
            while t <= recordings[-1][0]:
                starts.append(t)
                t += length

    def interval_of(seconds):
        return 0 if length == 0 else (seconds // length * length - starts[0]) // length

    result = {}
    kind = "チャネル別" if o.channels else "周波数別"
    freq_heading = "チャネル下端(kHz)" if o.channels else "周波数(kHz)"
    freq = Table(header(kind, folder, o, counts, channel_offset),
                 "区間開始,%s,標本数,占有数,占有率(%%),最大(dBm),最小(dBm),平均(dBm)" % freq_heading)
    for i, t in enumerate(starts):
        members = [r for r in range(len(recordings)) if interval_of(recordings[r][0]) == i]
        for k, khz in enumerate(columns):
            got = [s for s in (sample(r, k) for r in members) if s is not None]
            occupied = sum(1 for level, thr in got if centi(level) >= thr)
            row = [stamp_text(t), str(khz), str(len(got)), str(occupied)]
            if got:
                levels = [level for level, _ in got]
                exact = (lambda v: v) if o.channels else level_text
                row += [percent_text(occupied, len(got)), exact(max(levels)), exact(min(levels)),
                        power_mean(levels)]
            else:
                row += ["", "", "", ""]
            freq.rows.append(row)
    result["frequency"] = freq

    rec = Table(header("記録別", folder, o, counts, channel_offset),
                "記録時刻,ファイル名,雑音レベル(dBm),しきい値(dBm),帯域占有率(%),帯域電力(dBm),"
                "ピークレベル(dBm),ピーク周波数(kHz)")
    for r, (seconds, name, levels, order) in enumerate(recordings):
        row = [stamp_text(seconds), visible(name)]
        if levels:
            threshold = floors[r] + o.threshold if o.automatic else o.threshold
            occupied = sum(1 for v in levels.values() if centi(v) >= threshold)
            peak_f = min(sorted(levels), key=lambda f: (-levels[f], f))
            row += [centi_text(floors[r]), centi_text(threshold),
                    percent_text(occupied, len(levels)), power_sum(list(levels.values())),
                    level_text(levels[peak_f]), str(peak_f)]
        else:
            row += [""] * 6
        rec.rows.append(row)
    result["recording"] = rec

    exc = Table(header("限度超過", folder, o, counts, channel_offset),
                "開始,終了,%s,記録数,ピークレベル(dBm),ピーク時刻" % freq_heading)
    runs = []  # (first, column, last, peak, peak_at)
    if o.limit is not None:
        for k in range(len(columns)):
            run = None
            for r in range(len(recordings)):
                s = sample(r, k)
                if s is not None and centi(s[0]) >= o.limit:
                    if run is None:
                        run = [r, k, r, s[0], r]
                    else:
                        run[2] = r
                        if s[0] > run[3]:
                            run[3], run[4] = s[0], r
                elif run is not None:
                    runs.append(run)
                    run = None
            if run is not None:
                runs.append(run)
    runs.sort(key=lambda run: (run[0], run[1]))
    for first, k, last, peak, peak_at in runs:
        exc.rows.append([stamp_text(recordings[first][0]), stamp_text(recordings[last][0]),
                         str(columns[k]), str(last - first + 1),
                         peak if o.channels else level_text(peak),
                         stamp_text(recordings[peak_at][0])])
    result["exceedance"] = exc
    return result
