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

# The zip, by CPack from the install rules (cmake/install-windows.cmake):
# stripped programs and DLLs, the guide and its pictures, in one folder
# named as the zip. Unpacked, it is the tree the installer is made from.
rm -rf "$window/cpack" "$out/package"
(cd "$root" && cpack --preset windows-zip >/dev/null)
made=("$window"/cpack/*.zip)
[ ${#made[@]} -eq 1 ] && [ -f "${made[0]}" ] || { say "cpack made no single zip"; exit 1; }
name=$(basename "${made[0]}" .zip)
version=${name#NolvarFileConvert-}
version=${version%-win64}
zip=$root/dist/$name.zip
mkdir -p "$root/dist" "$out/package"
mv -f "${made[0]}" "$zip"
(cd "$out/package" && cmake -E tar xf "$zip")
stage=$out/package/$name
[ -d "$stage" ] || { say "the zip has no folder $name"; exit 1; }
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
install_tool window_probe "$WINEPREFIX/drive_c"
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
