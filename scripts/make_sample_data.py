#!/usr/bin/python3
"""Writes the sample folder examples/sample-data/: a short session of
one-per-minute recordings, as the instrument leaves them on its card.

    scripts/make_sample_data.py [--out DIR]

The output is deterministic (fixed seed), so rerunning it reproduces the
committed files byte for byte. Two things a real folder holds are kept on
purpose: a minute without a recording (the instrument was re-tuned) and one
recording cut short in the middle of a line when the card was pulled, whose
table row therefore has blank cells at the upper frequencies.

So that the viewer's pictures show what one looks for in such a folder, the
band also holds a carrier that drifts up through it during the session and
a two-minute interference burst across the whole band.
"""

import argparse
import datetime
import math
import os
import random
import sys

FIRST = datetime.datetime(2011, 7, 8, 10, 0, 0)
MINUTES = 36
SKIPPED_MINUTE = 17        # no recording at 10:17
CUT_SHORT_MINUTE = 35      # the last recording ends at CUT_SHORT_FREQ
CUT_SHORT_FREQ = 1952012
FREQ_LOW = 1952000         # kHz
FREQ_HIGH = 1952100
CARRIER = 1952012          # a carrier inside the window's default frequencies
DRIFT_FROM = 1952030       # the drifting carrier's frequency at the first minute
DRIFT_PER_MINUTE = 1.6     # kHz
BURST_MINUTES = (24, 25)   # a broadband burst raises the whole band
SEED = 20110708


NOISE = 1.0                # dB on every signal, as a real receiver shows


def level(rng, minute, freq):
    """A plausible level in dBm: noise floor, a carrier that fades slowly,
    a weak neighbour, a carrier drifting up, and the burst, each with its
    noise."""
    floor = -96.0 + rng.gauss(0, 1.6)
    if minute in BURST_MINUTES:
        floor = -74.0 + 3.0 * math.sin(freq / 7.0) + rng.gauss(0, 2.0)
    fade = 6.0 * math.sin(minute / 6.0)
    carrier = -58.0 + fade - 2.2 * (freq - CARRIER) ** 2
    neighbour = -81.0 - 4.0 * abs(freq - 1952063)
    drift_at = DRIFT_FROM + DRIFT_PER_MINUTE * minute
    drifting = -66.0 - 3.0 * (freq - drift_at) ** 2
    return max(floor, carrier + rng.gauss(0, NOISE), neighbour + rng.gauss(0, NOISE),
               drifting + rng.gauss(0, NOISE))


def recording(rng, index, started):
    written = started + datetime.timedelta(seconds=50 + rng.randint(0, 6))
    lines = [
        "Model,NOLVAR-20",
        "Serial,NV20-110347",
        "Firmware,2.04",
        "Write,%04d,%02d,%02d,%02d,%02d,%02d" % (
            written.year, written.month, written.day, written.hour, written.minute,
            written.second),
        "Site,Tokyo-Kita",
        "Antenna,ANT-3 (H)",
        "Center(kHz),1952050",
        "Span(kHz),100",
        "RBW(kHz),1",
        "Att(dB),10",
        "Sweep(ms),250",
        "Points,101",
        "[DATA]",
        "Freq(kHz),Level(dBm),Flag",
    ]
    last = CUT_SHORT_FREQ if index == CUT_SHORT_MINUTE else FREQ_HIGH
    for freq in range(FREQ_LOW, last + 1):
        value = level(rng, index, freq)
        flag = 1 if value > -70.0 else 0
        lines.append("%d,%.2f,%d" % (freq, value, flag))
    text = "".join(line + "\r\n" for line in lines)
    if index == CUT_SHORT_MINUTE:
        text += "%d,-6" % (last + 1)  # the line being written when the card was pulled
    else:
        text += "[END]\r\n"
    return text.encode("ascii")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Writes the sample measurement folder.")
    parser.add_argument("--out", default=os.path.join(root, "examples", "sample-data"))
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(SEED)
    for index in range(MINUTES):
        if index == SKIPPED_MINUTE:
            continue
        started = FIRST + datetime.timedelta(minutes=index)
        name = started.strftime("%Y%m%d%H%M%S") + ".csv"
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(recording(rng, index, started))
    print(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
