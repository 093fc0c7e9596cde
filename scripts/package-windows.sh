#!/usr/bin/env bash
# Makes what a Windows user downloads, from one install tree: the window
# NolvarFileConvert.exe, nolvar-convert.exe, the viewer NolvarTrendView.exe,
# the Qt libraries and plug-ins the windows load, the compiler's runtime,
# the Japanese guide and the licence texts.
#   dist/NolvarFileConvert-<version>-win64.zip  one folder: unpack it anywhere
#       and start NolvarFileConvert.exe; nothing needs installing.
#   dist/NolvarFileConvert-<version>-x64.msi    the installer (Windows
#       Installer, made with wixl from packaging/windows/): per user without
#       administrator rights, or per machine with ALLUSERS=1; Start-menu
#       entries, an entry in the list of installed programs, upgrades in
#       place.
#
# Usage: scripts/package-windows.sh [--check]
#   --check  also tries both as a user would, each in a Wine prefix of its
#            own that has nothing else (not even a path to this clone). The
#            zip here: the window opens with its title on a virtual screen
#            and writes its resume file under C:\ProgramData when closed,
#            nolvar-convert converts examples/sample-data to the same bytes
#            as the Linux build, and the viewer opens the sample table and
#            closes. The installer: scripts/check-windows-installer.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/windows-common.sh
. "$root/scripts/windows-common.sh"

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

find_wine
mkdir -p "$out"
build_window

version=$(sed -n 's/^project(NolvarFileConvert VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=NolvarFileConvert-$version-win64
zip=$root/dist/$name.zip
stage=$out/package/$name
rm -rf "$out/package"
cmake --install "$window" --prefix "$stage" >/dev/null
# No debugging symbols (they are most of libstdc++'s DLL).
find "$stage" \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# The guide as a page a browser opens, with the window as Windows draws it.
shot=$root/docs/screenshot-windows.png
[ -f "$shot" ] || shot=$root/docs/screenshot.png
cp "$shot" "$stage/screenshot.png"
cp "$root/docs/trend.png" "$root/docs/spectrogram.png" "$stage/"
/usr/bin/python3 - "$root/docs/ja/guide.md" "$stage/guide-ja.html" <<'PY'
import re, sys, markdown
text = open(sys.argv[1], encoding="utf-8").read()
text = re.sub(r"\]\([^)]*screenshot[^)]*\.png\)", "](screenshot.png)", text)
text = re.sub(r"\]\((?:\.\./)+([^)/]*\.png)\)", r"](\1)", text)  # the viewer's pictures
body = markdown.markdown(text, extensions=["tables", "fenced_code"])
page = ('<!DOCTYPE html>\n<html lang="ja"><head><meta charset="utf-8">'
        "<title>NOLVARファイル変換ユーティリティ 使い方</title></head>\n<body>\n"
        + body + "\n</body></html>\n")
open(sys.argv[2], "w", encoding="utf-8", newline="\r\n").write(page)
PY

mkdir -p "$root/dist"
rm -f "$zip"
(cd "$out/package" && cmake -E tar cf "$zip" --format=zip "$name")
say "wrote dist/$name.zip ($(du -k "$zip" | cut -f1) KiB)"

msi=$root/dist/NolvarFileConvert-$version-x64.msi
make_msi "$stage" "$version" "$msi"
say "wrote dist/$(basename "$msi") ($(du -k "$msi" | cut -f1) KiB)"

$check || exit 0

# The zip in a prefix of its own: unpacked under a Japanese folder name on
# C:, with Z: (the host's root, and with it this clone) removed.
trial=$out/zip-check
rm -rf "$trial"
mkdir -p "$trial"
export WINEPREFIX=$trial/wine
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH
start_wine
rm -f "$WINEPREFIX/dosdevices/z:"
unpacked=$WINEPREFIX/drive_c/ダウンロード
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
app=$unpacked/$name

# The batch converter gives the Linux build's bytes.
linux_table "$trial"
cp -r "$root/examples/sample-data" "$WINEPREFIX/drive_c/sample-data"
(cd "$app" && "$wine" nolvar-convert.exe --folder 'C:\sample-data' --out check >/dev/null 2>&1) ||
  { say "nolvar-convert.exe from the zip failed"; exit 1; }
cmp "$trial/linux-data/ConvFile/check.csv" "$WINEPREFIX/drive_c/sample-data/ConvFile/check.csv" ||
  { say "nolvar-convert.exe from the zip wrote other bytes than the Linux build"; exit 1; }
say "nolvar-convert.exe from the zip wrote the Linux build's table"

# The window opens with its title and writes its resume file when closed.
compile_probe "$root/scripts/window_probe.cc" "$WINEPREFIX/drive_c/window_probe.exe"
title="NOLVARファイル変換ユーティリティ(V1.30)"
on_virtual_screen 1024x768x24 "$root/scripts/window-session.sh" "$app" "$title" \
  NolvarFileConvert.exe || { say "the window from the zip did not open and close"; exit 1; }
resume="$WINEPREFIX/drive_c/ProgramData/NolvarFileConvert/resume_(V1.30).txt"
[ "$(tr -cd '\n' <"$resume" 2>/dev/null | wc -c)" -eq 23 ] ||
  { say "the window from the zip wrote no resume file of 23 lines under C:\\ProgramData"; exit 1; }
say "the window from the zip opened, closed and wrote its resume file"

# The viewer opens the sample table (its title names it) and closes.
cp "$root/examples/sample-table.csv" "$WINEPREFIX/drive_c/sample-table.csv"
title="sample-table.csv - NOLVARトレンドビューア(V1.30)"
on_virtual_screen 1024x768x24 "$root/scripts/window-session.sh" "$app" "$title" \
  NolvarTrendView.exe 'C:\sample-table.csv' || { say "the viewer from the zip did not open the table"; exit 1; }
say "the viewer from the zip opened the sample table and closed"
end_wine_programs

"$root/scripts/check-windows-installer.sh" "$msi" "$stage"
