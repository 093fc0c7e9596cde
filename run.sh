#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without a
# display it converts examples/sample-data with the batch converter and
# shows the table instead.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # No window without a display; the batch converter does the same job.
  echo "run.sh: the window needs a display, and there is none here;" \
       "'xvfb-run ./run.sh' opens it on a virtual one." >&2
  echo "run.sh: converting examples/sample-data with the batch converter instead" \
       "(build/cli/nolvar-convert --help tells how to convert your own folder)" >&2
  table=$("$root/build/cli/nolvar-convert" --folder "$root/examples/sample-data")
  echo "The table is $table; its first rows:"
  head -n 5 "$table"
  exit 0
fi
exec "$root/build/app/NolvarFileConvert" "$@"
