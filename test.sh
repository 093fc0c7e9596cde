#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j2
"$root/scripts/test-deb.sh"
"$root/scripts/test-windows.sh"
"$root/scripts/test-sanitizers.sh"
"$root/scripts/fuzz.sh" 30
