#!/usr/bin/env bash
# Draws the program's icon into app/icon.png and app/icon.ico with the
# small Qt program make_icon.cc (needs qt6-base-dev, pkg-config and
# fonts-ipafont-gothic). The icons are kept in the repository; run this only
# to draw them again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -O1 -fPIC "$root/scripts/make_icon.cc" -o "$tmp/make_icon" \
  $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/make_icon" "$root/app"
echo "wrote $root/app/icon.png, icon.ico and icon-256.png"
