"""The conversion as a user would write it in Python with pandas: read each
file, find the data section, pick the chosen rows, write one table.
Used only as a peer in the benchmark."""
import io
import os
import sys

import pandas as pd


def convert(folder, freqs, out_path):
    rows = []
    for name in sorted(os.listdir(folder), key=str.lower):
        if not name.lower().endswith(".csv"):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            text = f.read().decode("latin-1")
        lines = text.splitlines()
        write = next((l for l in lines if l.startswith("Write")), "").split(",")[1:7]
        start = next(i for i, l in enumerate(lines) if l.startswith("[DATA"))
        table = pd.read_csv(io.StringIO("\n".join(lines[start + 2:])), header=None, usecols=[0, 1])
        values = table.set_index(0)[1]
        rows.append(write + [values.get(f, "") for f in freqs])
    pd.DataFrame(rows).to_csv(out_path, index=False, header=False)


if __name__ == "__main__":
    convert(sys.argv[1], [int(f) for f in sys.argv[2].split(",")], sys.argv[3])
