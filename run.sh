#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display; use 'xvfb-run ./run.sh', or the batch converter:" \
       "build/cli/nolvar-convert --folder examples/sample-data" >&2
  exit 1
fi
exec "$root/build/app/NolvarFileConvert" "$@"
