#!/usr/bin/env bash
# Draws the program's icon into app/icon.png and app/icon.ico with the
# small Qt program tools/make_icon.cc, built in build/ (needs qt6-base-dev
# and fonts-ipafont-gothic). The icons are kept in the repository; run this
# only to draw them again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset linux >/dev/null
cmake --build --preset linux --target make_icon >/dev/null
QT_QPA_PLATFORM=offscreen "$root/build/tools/make_icon" "$root/app"
echo "wrote $root/app/icon.png, icon.ico and icon-256.png"
