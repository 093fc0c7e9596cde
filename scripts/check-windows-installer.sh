#!/usr/bin/env bash
# Tries the installer as a user and an administrator would, in a new Wine
# prefix that has nothing else (not even a path to this clone):
#   - its tables (msiinfo): the upgrade code, the properties of a per-user
#     install that asks for no elevation, the Start menu's shortcuts and
#     the files they point at;
#   - a silent per-user install over an older version (an installer of the
#     same tree numbered one version lower, made here): one copy installed,
#     in the user's programs folder, the tree exactly as packed;
#   - the Start menu's shortcuts point at the installed programs, and the
#     command prompt's finds nolvar-convert; Windows Installer and the list
#     of installed programs know the name, version, publisher and icon;
#   - the window, started by its shortcut, opens, closes and writes its
#     resume file; the installed nolvar-convert.exe converts
#     examples/sample-data to the Linux build's bytes;
#   - the same installer once more, and a repair, keep one copy (the repair
#     brings back a deleted program); the older installer is refused;
#   - removal takes the programs, the shortcuts and the registry values and
#     leaves the resume file, a parameter file and the tables the user made;
#   - per machine (ALLUSERS=1): into Program Files, and out again.
#
# Usage: scripts/check-windows-installer.sh MSI TREE
#   MSI   the installer (dist/NolvarFileConvert-<version>-x64.msi)
#   TREE  the install tree it was made from
# Called by scripts/package-windows.sh --check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/windows-common.sh
. "$root/scripts/windows-common.sh"

[ $# -eq 2 ] && [ -f "$1" ] && [ -d "$2" ] || { echo "usage: $0 MSI TREE" >&2; exit 2; }
msi=$(realpath "$1") tree=$(realpath "$2")
find_wine

fail() { say "$*"; exit 1; }
upgrade_code='{EA122113-759C-44F3-879A-92CD7C9DF4C0}'
product=NOLVARファイル変換ユーティリティ
# msiinfo's rows of a table, tab-separated, without the three header lines.
table() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r\0'; }
version=$(table Property | awk -F'\t' '$1 == "ProductVersion" { print $2 }')
older=$(echo "$version" | awk -F. '{ if ($2 > 0) printf "%d.%02d", $1, $2 - 1; else printf "%d.99", $1 - 1 }')
has_row() { table "$1" | grep -xF "$2" >/dev/null || fail "the installer's $1 table has no row \"$2\""; }

has_row Property "UpgradeCode	$upgrade_code"
has_row Property "ProductName	$product"
has_row Property "Manufacturer	NOLVAR"
has_row Property "ARPPRODUCTICON	NolvarFileConvert.ico"
# Per user unless told ALLUSERS=1: no ALLUSERS row; and no elevation asked
# (word count 8, with 2 for compressed files).
! table Property | grep '^ALLUSERS	' >/dev/null || fail "the installer sets ALLUSERS"
msiinfo suminfo "$msi" | grep -x 'Source: 10 (a)' >/dev/null || fail "the installer asks for elevation"
# Older versions and a rebuilt one of this version are removed (versions
# 0.0.0 to this one, both included: 256 + 512); a newer one is found.
has_row Upgrade "$upgrade_code	0.0.0	$version		768		OLDERVERSIONFOUND"
has_row Upgrade "$upgrade_code	$version			2		NEWERVERSIONFOUND"
has_row Registry "$(table Registry | grep '	InstallDir	' | cut -f1)	-1	Software\NOLVAR\NolvarFileConvert	InstallDir	[INSTALLDIR]	StartMenu"
for row in "WindowShortcut	MenuFolder	NOLVARファイル変換ユーティリティ	StartMenu	[#WindowExe]" \
           "ViewerShortcut	MenuFolder	NOLVARトレンドビューア	StartMenu	[#ViewerExe]" \
           "PromptShortcut	MenuFolder	nolvar-convert コマンドプロンプト	StartMenu	[System64Folder]cmd.exe" \
           "GuideShortcut	MenuFolder	NOLVARファイル変換ユーティリティ 使い方	StartMenu	[#GuideHtml]"; do
  table Shortcut | cut -f1-5 | grep -xF "$row" >/dev/null || fail "the installer has no shortcut \"$row\""
done
for row in "WindowExe	NolvarFileConvert.exe" "ViewerExe	NolvarTrendView.exe" \
           "ConverterExe	nolvar-convert.exe" "OccupancyExe	nolvar-occupancy.exe" \
           "GuideHtml	guide-ja.html"; do
  table File | cut -f1,3 | grep -xF "$row" >/dev/null || fail "the installer's file $row is missing"
done
say "the installer's tables hold the upgrade code, a per-user install and the Start menu"

trial=$out/msi-check
rm -rf "$trial"
mkdir -p "$trial"
make_msi "$tree" "$older" "$trial/older.msi"

export WINEPREFIX=$trial/wine
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH
start_wine
rm -f "$WINEPREFIX/dosdevices/z:"
c=$WINEPREFIX/drive_c
cd "$c"  # a folder Wine can reach without Z:
cp "$msi" "$c/product.msi"
cp "$trial/older.msi" "$c/older.msi"
cp -r "$root/examples/sample-data" "$c/sample-data"
install_tool install_probe "$c"
install_tool window_probe "$c"
hold_desktop

msiexec() { "$wine" msiexec "$@" /qn; }
probe() { "$wine" 'C:\install_probe.exe' "$@" | tr -d '\r'; }
# A Windows path of the prefix's C: as a Linux one, and back.
unix_path() { local path=${1#C:\\}; echo "$c/${path//\\//}"; }
wine_path() { local path=${1#"$c"/}; echo "C:\\${path//\//\\}"; }
# The installed products of the upgrade code, one a line: code, version,
# name, publisher, folder, icon.
products() { probe products "$upgrade_code"; }
# The one installed copy's version and folder, or a failure.
one_copy() {
  local lines
  lines=$(products)
  [ "$(echo "$lines" | grep -c .)" -eq 1 ] || fail "$1: not one installed copy: $lines"
  [ "$(echo "$lines" | cut -f2)" = "$version" ] || fail "$1: version $(echo "$lines" | cut -f2) installed"
  folder=$(echo "$lines" | cut -f5)
}
# Every file of the tree in the installed folder, byte for byte, and
# nothing else.
holds_tree() { diff -r "$tree" "$(unix_path "$folder")" >/dev/null || fail "$1: the installed folder differs from the tree"; }

localappdata=$("$wine" cmd.exe /c 'echo %LOCALAPPDATA%' | tr -d '\r')
appdata=$("$wine" cmd.exe /c 'echo %APPDATA%' | tr -d '\r')
documents=$("$wine" cmd.exe /c 'echo %USERPROFILE%' | tr -d '\r')\\Documents\\
user_folder="$localappdata\\Programs\\NolvarFileConvert\\"
menu=$(unix_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$product")

# Per user, silently, over the older version.
msiexec /i 'C:\older.msi' || fail "the older installer failed"
msiexec /i 'C:\product.msi' || fail "the installer failed over the older version"
one_copy "after the upgrade"
[ "$folder" = "$user_folder" ] || fail "installed per user into $folder, not $user_folder"
holds_tree "after the upgrade"
say "a silent per-user install replaced the older version: one copy, in $folder"

# The Start menu.
shortcut_is() {
  local name=$1 expected=$2 actual
  [ -f "$menu/$name.lnk" ] || fail "no Start-menu entry $name"
  actual=$(probe shortcut "$(wine_path "$menu/$name.lnk")")
  [ "$actual" = "$expected" ] || fail "the Start-menu entry $name is \"$actual\", not \"$expected\""
}
shortcut_is "$product" "${folder}NolvarFileConvert.exe

$folder"
shortcut_is NOLVARトレンドビューア "${folder}NolvarTrendView.exe

$folder"
shortcut_is "$product 使い方" "${folder}guide-ja.html

$folder"
shortcut_is "nolvar-convert コマンドプロンプト" 'C:\windows\system32\cmd.exe
/k "set "PATH='"$folder"';%PATH%" && nolvar-convert --help"
'"$documents"
[ "$(find "$menu" -type f | wc -l)" -eq 4 ] || fail "the Start menu holds other entries: $(ls "$menu")"
help=$(probe launch "$(wine_path "$menu/nolvar-convert コマンドプロンプト.lnk")") &&
  [[ $help == *--folder* ]] || fail "the command prompt's entry does not find nolvar-convert"
say "the Start menu's entries point at the installed programs; the command prompt finds nolvar-convert"

# What Windows Installer and the list of installed programs show.
info=$(products)
[ "$(echo "$info" | cut -f3,4)" = "$product	NOLVAR" ] || fail "the product is known as $(echo "$info" | cut -f3,4)"
cmp -s "$(unix_path "$(echo "$info" | cut -f6)")" "$root/app/icon.ico" || fail "the product has not the program's icon"
entries=$(probe programs | cut -f2- | grep -F "$product	" || true)
[ "$entries" = "$product	$version	NOLVAR	$folder" ] || fail "the list of installed programs shows \"$entries\""
say "the list of installed programs shows $product $version by NOLVAR, with its icon"

# The window, as its Start-menu entry starts it, and the batch converter.
title="NOLVARファイル変換ユーティリティ(V$version)"
release_desktop
on_virtual_screen 1024x768x24 "$root/scripts/window-session.sh" "$c" "$title" \
  'C:\install_probe.exe' launch "$(wine_path "$menu/$product.lnk")" ||
  fail "the installed window did not open and close"
hold_desktop
resume="$c/ProgramData/NolvarFileConvert/resume_(V$version).txt"
[ "$(tr -cd '\n' <"$resume" 2>/dev/null | wc -c)" -eq 23 ] ||
  fail "the installed window wrote no resume file of 23 lines under C:\\ProgramData"
say "the installed window opened from the Start menu, closed and wrote its resume file"
linux_table "$trial"
"$wine" "${folder}nolvar-convert.exe" --folder 'C:\sample-data' --out check >/dev/null 2>&1 ||
  fail "the installed nolvar-convert.exe failed"
cmp "$trial/linux-data/ConvFile/check.csv" "$c/sample-data/ConvFile/check.csv" ||
  fail "the installed nolvar-convert.exe wrote other bytes than the Linux build"
say "the installed nolvar-convert.exe wrote the Linux build's table"

# Installed again, repaired, and offered an older version.
msiexec /i 'C:\product.msi' || fail "the second install failed"
one_copy "after the second install"
holds_tree "after the second install"
rm "$(unix_path "${folder}nolvar-convert.exe")"
msiexec /i 'C:\product.msi' REINSTALL=ALL REINSTALLMODE=omus || fail "the repair failed"
one_copy "after the repair"
holds_tree "after the repair"
if msiexec /i 'C:\older.msi'; then fail "the older installer replaced the newer version"; fi
one_copy "after the older installer"
say "installed again and repaired: one copy, whole; the older version is refused"

# Removal leaves what the user made: the resume file, a parameter file
# beside it, the converted table, and a table saved into the program's
# folder.
settings="$c/ProgramData/NolvarFileConvert/my-settings.txt"
cp "$resume" "$settings"
own_table="$(unix_path "$folder")私の表.csv"
cp "$c/sample-data/ConvFile/check.csv" "$own_table"
msiexec /x 'C:\product.msi' || fail "the removal failed"
[ -z "$(products)" ] || fail "still installed after the removal: $(products)"
[ -z "$(probe programs | cut -f2- | grep -F "$product	" || true)" ] ||
  fail "the list of installed programs still shows the product"
[ ! -e "$menu" ] || fail "the Start-menu entries stayed"
[ "$(cd "$(unix_path "$folder")" && find . -type f)" = "./私の表.csv" ] ||
  fail "the removal left files of its own, or took the user's table"
! "$wine" reg query 'HKCU\Software\NOLVAR\NolvarFileConvert' >/dev/null 2>&1 || fail "the registry values stayed"
for kept in "$resume" "$settings" "$c/sample-data/ConvFile/check.csv"; do
  [ -f "$kept" ] || fail "the removal took $kept"
done
say "the removal took the programs, the shortcuts and the registry values and left the user's files"

# Per machine, for an administrator: into Program Files, and out again.
msiexec /i 'C:\product.msi' ALLUSERS=1 || fail "the per-machine install failed"
one_copy "per machine"
[ "$folder" = 'C:\Program Files\NolvarFileConvert\' ] || fail "installed per machine into $folder"
holds_tree "per machine"
msiexec /x 'C:\product.msi' || fail "the per-machine removal failed"
[ -z "$(products)" ] && [ ! -e "$(unix_path "$folder")" ] || fail "the per-machine removal left the program"
say "per machine (ALLUSERS=1): installed into $folder and removed again"
release_desktop
