#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
out=$("$root/build/cli/nolvar-convert" --folder "$root/examples/sample-data" "$@")
echo "変換結果 / table written to: $out"
