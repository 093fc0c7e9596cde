#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
(cd "$root" && ctest --preset linux)
"$root/scripts/test-deb.sh"
"$root/scripts/test-windows.sh"
"$root/scripts/test-sanitizers.sh"
"$root/scripts/fuzz.sh" 30
