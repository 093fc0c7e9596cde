#!/usr/bin/env bash
# Opens the window on examples/sample-data under a virtual X screen of the
# window's size and saves docs/screenshot.png. Needs xvfb, pkg-config,
# qt6-base-dev and fonts-ipafont-gothic; builds the program when missing.
#
# The window starts in examples/sample-data: without a resume file it shows
# the folder it is started in. Its application folder goes to a temporary
# XDG_DATA_HOME, so no resume file of the user is read or written.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${NOLVAR_EXE:-$root/build/app/NolvarFileConvert}
[ -x "$exe" ] || "$root/scripts/build.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O1 -fPIC "$root/scripts/grab_screen.cc" -o "$tmp/grab_screen" \
  $(pkg-config --cflags --libs Qt6Gui)

# 567 x 488 is the window's client area; without a window manager the
# window sits in the top left corner and fills the screen.
cd "$root/examples/sample-data"
XDG_DATA_HOME="$tmp/data" QT_QPA_PLATFORM=xcb QT_FONT_DPI=96 \
  xvfb-run -a -s "-screen 0 567x488x24 -dpi 96" \
  "$tmp/grab_screen" "$root/docs/screenshot.png" -- "$exe"
echo "wrote $root/docs/screenshot.png"
