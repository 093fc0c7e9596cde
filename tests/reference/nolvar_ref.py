#!/usr/bin/python3
"""Reference model of the folder-to-table conversion, written for clarity.

The batch converter is checked against this model byte for byte, so this file
follows the behaviour one step at a time and is never optimised. Everything
is bytes: names, lines, fields and the table.

Library use:
    result = convert(folder, start, end, freq_texts, out_name)
    result.status is "done" (result.table holds the table's bytes),
    "refused" (reversed time window or a frequency box that is not a 32-bit
    number; nothing is touched) or "failed" (folder missing, or the table
    cannot be created).

Command line (same options as nolvar-convert, plus --write):
    nolvar_ref.py --folder DIR [--start T] [--end T] [--freq LIST] [--out NAME]
                  [--jobs N] [--write PATH]
The table goes to PATH (standard output without --write); the exit status is
0 done, 1 refused or failed, 2 usage error.
"""

import argparse
import math
import os
import re
import stat
import sys

NO_VALUE = -2e50
BLANK_BELOW = -1e50
FIELD_SLOTS = 11  # the reader's field array, slots 0..10
INT16_MAX = 32767
INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1

DEFAULT_START = b"20110101000000"
DEFAULT_END = b"21001231235959"
DEFAULT_OUT = b"ConvFile110708100149"
DEFAULT_FREQS = [str(1952008 + min(i, 9)).encode() for i in range(20)]

HEADER1 = b"Write Time,,,,,            ,Frequency(kHz)"
HEADER2 = b"Year,Month,Day,Time,Min,Sec"
CRLF = b"\r\n"


# ---------------------------------------------------------------- numbers

# A whole-text number: blanks around, sign, digits with an optional point
# (".5" and "5." both count), optional exponent with at least one digit.
_STRICT_NUMBER = re.compile(
    rb" *([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?) *")

# The number a text starts with, once blanks, tabs and line feeds are gone.
_LEADING_NUMBER = re.compile(
    rb"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")


def number_value(text):
    """The double of a text that is wholly a number, or None."""
    m = _STRICT_NUMBER.fullmatch(text)
    if m is None:
        return None
    value = float(m.group(1))  # correctly rounded; inf when it overflows
    if math.isinf(value):
        return None
    return value


def int32_value(text):
    """The text's number rounded half to even, or None when it is not a
    number or the rounded value does not fit in 32 bits."""
    value = number_value(text)
    if value is None:
        return None
    rounded = round(value)  # Python rounds a float half to even, exactly
    if rounded < INT32_MIN or rounded > INT32_MAX:
        return None
    return rounded


def time_value(text):
    """Leading-number parse: blanks, tabs and line feeds are dropped
    everywhere first; 0 when no number starts the text."""
    squeezed = bytes(c for c in text if c not in b" \t\n")
    m = _LEADING_NUMBER.match(squeezed)
    if m is None:
        return 0.0
    return float(m.group(0))  # inf on overflow


def value_text(value):
    """Table text of one value: a blank below -1E+50, otherwise at most 15
    significant digits, plain between 1E-06 and 1E+15, else exponent form."""
    if value < BLANK_BELOW:
        return b" "
    if value == 0:
        return b"0"
    text = "%.14e" % value  # e.g. "-1.23450000000000e+17", correctly rounded
    mantissa, exponent = text.split("e")
    exponent = int(exponent)
    sign = ""
    if mantissa.startswith("-"):
        sign = "-"
        mantissa = mantissa[1:]
    digits = mantissa.replace(".", "").rstrip("0")
    if -6 <= exponent <= 14:
        if exponent >= 0:
            whole = digits[: exponent + 1].ljust(exponent + 1, "0")
            fraction = digits[exponent + 1:]
        else:
            whole = "0"
            fraction = "0" * (-exponent - 1) + digits
        out = whole + ("." + fraction if fraction else "")
    else:
        out = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        out += "E" + ("+" if exponent >= 0 else "-") + "%02d" % abs(exponent)
    return (sign + out).encode()


# ---------------------------------------------------------------- lines

def split_lines(content):
    """Text lines: a line ends at CR LF or at a lone CR; a lone LF stays in
    the line; a last line without terminator counts."""
    lines = []
    current = bytearray()
    i = 0
    while i < len(content):
        c = content[i]
        if c == 13:
            lines.append(bytes(current))
            current = bytearray()
            if i + 1 < len(content) and content[i + 1] == 10:
                i += 1
        else:
            current.append(c)
        i += 1
    if current:
        lines.append(bytes(current))
    return lines


# ---------------------------------------------------------------- splitters

def get_items(strl, item):
    """Splits a whole line at every comma into item[0..]; CR and LF are
    dropped. On a line longer than 32767 bytes or with more fields than
    item has slots: item[0] and item[1] emptied, result 2."""
    if len(strl) > INT16_MAX:
        item[0] = b""
        item[1] = b""
        return 2
    acc = bytearray()
    j = 0
    for c in strl:
        if c == ord(","):
            if j >= len(item):
                item[0] = b""
                item[1] = b""
                return 2
            item[j] = bytes(acc)
            acc = bytearray()
            j += 1
        elif c in (10, 13):
            pass
        else:
            acc.append(c)
    if j >= len(item):
        item[0] = b""
        item[1] = b""
        return 2
    item[j] = bytes(acc)
    return j + 1


def get_items2(strl, item):
    """Stores the first two comma fields of a data line into item[0] and
    item[1]. Returns False when a comma position it needs lies beyond 32767
    (a failure of the caller)."""
    item[0] = b""
    item[1] = b""
    p = strl.find(b",") + 1  # 1-based position, 0 when there is none
    if p > INT16_MAX:
        return False
    if p < 2:
        return True
    item[0] = strl[: p - 1]
    q = strl.find(b",", p) + 1  # the next comma after position p
    if q > INT16_MAX:
        return False
    if q > p:
        item[1] = strl[p: q - 1]
    return True


# ---------------------------------------------------------------- reader

def read_meas_file(path, freq, date1, data):
    """Reads one measurement file into date1 and data; returns True when at
    least one value was stored. Any failure ends the reading and keeps what
    was stored."""
    for i in range(20):
        data[i] = NO_VALUE
    next_slot = 0
    found = False
    in_data = False
    fields = [b""] * FIELD_SLOTS
    try:
        with open(path, "rb") as f:
            content = f.read()
    except OSError:
        return False
    lines = split_lines(content)
    index = 0
    while index < len(lines):
        line = lines[index]
        index += 1
        head = line[:5]
        if in_data:
            if not get_items2(line, fields):
                return found
            f = int32_value(fields[0])
            if f is None:
                return found
            if f > freq[21]:
                return found
            if f < freq[20]:
                continue
            for i in range(next_slot, 20):
                if freq[i] == f:
                    value = number_value(fields[1])
                    if value is None:
                        return found
                    data[i] = value
                    next_slot = i + 1
                    found = True
                    break
        elif head == b"Write":
            get_items(line, fields)
            for k in range(6):
                date1[k] = fields[k + 1]
        elif head == b"[DATA":
            if index >= len(lines):  # the heading line is missing
                return found
            index += 1
            in_data = True
    return found


# ---------------------------------------------------------------- writer

def make_outp_file(out, datacounter, freq, date1, data):
    """Appends the header lines (first row only) and one row to out."""
    if datacounter == 0:
        out += HEADER1 + CRLF
        s = HEADER2
        for i in range(20):
            s += b"," if freq[i] < 0 else b"," + str(freq[i]).encode()
        out += s + CRLF
    out += b"".join(date1[i] + b"," for i in range(6))
    out += b",".join(value_text(data[i]) for i in range(20)) + CRLF


# ---------------------------------------------------------------- listing

def list_folder(folder):
    """Bare names of the regular files (links to them included) ending in
    .csv or .xml in any case, sorted by ASCII-lower-cased name, then bytes."""
    names = []
    for name in os.listdir(folder):
        if name[-4:].lower() not in (b".csv", b".xml"):
            continue
        try:
            st = os.stat(os.path.join(folder, name))
        except OSError:
            continue
        if stat.S_ISREG(st.st_mode):
            names.append(name)
    names.sort(key=lambda n: (n.lower(), n))
    return names


# ---------------------------------------------------------------- run

class Result:
    def __init__(self, status, table=None, message=""):
        self.status = status  # "done", "refused" or "failed"
        self.table = table
        self.message = message

    def __repr__(self):
        return "Result(%r, %d bytes, %r)" % (
            self.status, len(self.table or b""), self.message)


def build_freq_table(freq_texts):
    """The 22-slot frequency table, or the index of the first bad box."""
    freq = [0] * 22
    high = -1000000000
    low = 1000000000
    for i in range(20):
        text = freq_texts[i]
        if text == b"" or text == b" ":
            freq[i] = -1
            continue
        value = int32_value(text)
        if value is None:
            return None, i
        freq[i] = value
        high = max(high, value)
        low = min(low, value)
    freq[20] = low
    freq[21] = high
    return freq, -1


def output_creatable(folder, out_name):
    """Whether ConvFile/<out_name>.csv can be made in folder (a ConvFile
    that is not a folder, or a name the file system refuses, cannot)."""
    out_dir = os.path.join(folder, b"ConvFile")
    if os.path.lexists(out_dir) and not os.path.isdir(out_dir):
        return False
    name = out_name + b".csv"
    if b"/" in name or b"\0" in name or len(name) > 255:
        return False
    return True


def convert(folder, start_text, end_text, freq_texts, out_name, names=None):
    """The whole run. All arguments are bytes (freq_texts: 20 of them)."""
    start = time_value(start_text)
    end = time_value(end_text)
    if end < start:
        return Result("refused", message="reversed time window")
    freq, bad_box = build_freq_table(freq_texts)
    if freq is None:
        return Result("refused", message="frequency box %d" % (bad_box + 1))
    if not os.path.isdir(folder):
        return Result("failed", message="no folder")
    if not output_creatable(folder, out_name):
        return Result("failed", message="table cannot be created")
    if names is None:
        names = list_folder(folder)

    date1 = [b""] * 6
    data = [NO_VALUE] * 20
    out = bytearray()
    datacounter = 0
    for name in names:
        if name == b"" or name[-4:].upper() != b".CSV":
            continue
        file_time = time_value(name.split(b".", 1)[0])
        if file_time > end:
            break
        if not file_time >= start:
            continue
        if read_meas_file(os.path.join(folder, name), freq, date1, data):
            make_outp_file(out, datacounter, freq, date1, data)
            datacounter += 1
    return Result("done", bytes(out))


def freq_list_texts(list_text):
    """Box texts from a comma-separated --freq value; None when it holds
    more than 20 items."""
    items = list_text.split(b",")
    if len(items) > 20:
        return None
    return items + [b""] * (20 - len(items))


# ---------------------------------------------------------------- CLI

def main(argv=None):
    parser = argparse.ArgumentParser(allow_abbrev=False,
                                     description="Reference conversion.")
    parser.add_argument("--folder", required=True)
    parser.add_argument("--start", default=None)
    parser.add_argument("--end", default=None)
    parser.add_argument("--freq", default=None)
    parser.add_argument("--out", default=None)
    parser.add_argument("--jobs", type=int, default=0)  # accepted, no effect
    parser.add_argument("--write", default=None,
                        help="where the table goes (default: stdout)")
    args = parser.parse_args(argv)

    enc = os.fsencode
    freq_texts = DEFAULT_FREQS
    if args.freq is not None:
        freq_texts = freq_list_texts(enc(args.freq))
        if freq_texts is None:
            print("nolvar_ref: more than 20 frequencies", file=sys.stderr)
            return 2
    result = convert(
        enc(args.folder),
        DEFAULT_START if args.start is None else enc(args.start),
        DEFAULT_END if args.end is None else enc(args.end),
        freq_texts,
        DEFAULT_OUT if args.out is None else enc(args.out))
    if result.status != "done":
        print("nolvar_ref: %s: %s" % (result.status, result.message),
              file=sys.stderr)
        return 1
    if args.write is None:
        sys.stdout.buffer.write(result.table)
    else:
        with open(args.write, "wb") as f:
            f.write(result.table)
    return 0


if __name__ == "__main__":
    sys.exit(main())
