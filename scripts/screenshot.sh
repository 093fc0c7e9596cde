#!/usr/bin/env bash
# Opens the window on examples/sample-data under a virtual X screen of the
# window's size and saves docs/screenshot.png. Needs xvfb, qt6-base-dev and
# fonts-ipafont-gothic; builds the program and the grabber (tools/) when
# missing.
#
# The window starts in examples/sample-data: without a resume file it shows
# the folder it is started in. Its application folder goes to a temporary
# XDG_DATA_HOME, so no resume file of the user is read or written.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${NOLVAR_EXE:-$root/build/app/NolvarFileConvert}
grab=$root/build/tools/grab_screen
[ -x "$exe" ] && [ -x "$grab" ] || "$root/scripts/build.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 567 x 488 is the window's client area; without a window manager the
# window sits in the top left corner and fills the screen.
cd "$root/examples/sample-data"
XDG_DATA_HOME="$tmp/data" QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 \
  xvfb-run -a -s "-screen 0 567x488x24 -dpi 96" \
  "$grab" "$root/docs/screenshot.png" -- "$exe"
echo "wrote $root/docs/screenshot.png"
