#!/usr/bin/env bash
# Opens the trend viewer under a virtual X screen and saves two pictures:
# docs/trend.png, the trend of examples/sample-table.csv, and
# docs/spectrogram.png, the spectrogram of examples/sample-data over the
# whole band of its files. Needs xvfb, qt6-base-dev and
# fonts-ipafont-gothic; builds the program and the grabber (tools/) when
# missing.
#
# The viewer's resume file goes to a temporary XDG_DATA_HOME, so no choice
# of the user is read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${NOLVAR_TREND_EXE:-$root/build/app-trend/NolvarTrendView}
grab=$root/build/tools/grab_screen
[ -x "$exe" ] && [ -x "$grab" ] || "$root/scripts/build.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The sample folder is read from a copy, which no conversion has touched.
cp -r "$root/examples/sample-data" "$tmp/sample-data"
rm -rf "$tmp/sample-data/ConvFile"

# Without a window manager the window fills the screen from its top left
# corner.
shoot() {
  local out=$1
  shift
  XDG_DATA_HOME="$tmp/data" QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 \
    xvfb-run -a -s "-screen 0 1000x650x24 -dpi 96" \
    "$grab" "$out" -- "$exe" "$@"
  echo "wrote $out"
}
shoot "$root/docs/trend.png" "$root/examples/sample-table.csv"
# From the copy's folder, so that the picture shows the folder's own name.
cd "$tmp"
shoot "$root/docs/spectrogram.png" --folder sample-data \
  --start 20110708100000 --end 20110708103600 --low 1952000 --high 1952100
