#!/usr/bin/env bash
# Opens the Windows build of the window under Wine, with Windows' own
# platform plug-in, on a virtual X screen, and saves
# docs/screenshot-windows.png: the window's client area (567 x 488), pixel
# for pixel comparable with docs/screenshot.png from the Linux build.
#
# The window starts in examples/sample-data, in a Wine prefix of its own
# (build-win/screenshot), so no resume file of anybody's is read or written.
# Wine has none of Windows' fonts: its stand-in for the dialog font Tahoma is
# DejaVu Sans, the Linux build's window font, so that the window reads as it
# does there; the design font "ＭＳ Ｐゴシック" falls back to IPAPGothic inside
# the program, as on Linux.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/windows-common.sh
. "$root/scripts/windows-common.sh"

find_wine
mkdir -p "$out"
build_window

shots=$out/screenshot
rm -rf "$shots"
mkdir -p "$shots"
export WINEPREFIX=$shots/wine
unset QT_QPA_PLATFORM QT_PLUGIN_PATH
start_wine
"$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /t REG_SZ \
  /d 'DejaVu Sans' /f >/dev/null 2>&1
# Smoothed text, as Windows and the Linux build draw it.
"$wine" reg add 'HKCU\Control Panel\Desktop' /v FontSmoothing /t REG_SZ /d 2 /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Control Panel\Desktop' /v FontSmoothingType /t REG_DWORD /d 1 /f >/dev/null 2>&1
WINEPATH=$(window_winepath)
export WINEPATH

# The grabber is a Linux program (tools/), built in build/.
(cd "$root" && cmake --preset linux >/dev/null && cmake --build --preset linux --target grab_screen >/dev/null)
cp -r "$root/examples/sample-data" "$shots/sample-data"

# Without a window manager Wine draws no frame: what stands out from the
# bare screen is the client area. The screen is large enough that the
# pointer, in its middle, stays off the window.
(cd "$shots/sample-data" &&
  on_virtual_screen "2048x1536x24 -dpi 96" \
    "$root/build/tools/grab_screen" "$root/docs/screenshot-windows.png" --window -- \
    "$wine" "$window/app/NolvarFileConvert.exe")
size=$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' \
  "$root/docs/screenshot-windows.png")
[ "$size" = 567x488 ] || { say "the window's client area is $size, not 567x488"; exit 1; }
echo "wrote $root/docs/screenshot-windows.png"
