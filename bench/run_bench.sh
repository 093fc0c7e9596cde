#!/usr/bin/env bash
# Builds the project and prints the benchmark figures (see run_bench.py).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec /usr/bin/python3 "$root/bench/run_bench.py" "$@"
