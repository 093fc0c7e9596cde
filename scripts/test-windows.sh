#!/usr/bin/env bash
# Cross-builds the project for 64-bit Windows with MinGW-w64 and runs its
# tests under Wine:
#   - the engine, the parameter code, the batch converter and their tests,
#     linked statically (build-win/build);
#   - the window with the Qt of scripts/build-qt-windows.sh and the window's
#     tests, offscreen (build-win/window);
# every test in an English locale (code page 1252), then the Windows tests
# and the window's again in a Japanese one (code page 932). Last, the zip and
# the installer a user downloads are made and tried, each in a Wine prefix
# of its own (scripts/package-windows.sh --check).
#
# Everything lives in build-win/: GoogleTest built for MinGW, the builds
# (the presets "mingw-engine" and "mingw-window"), the Wine prefix, a ja_JP
# locale and scratch drives.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/windows-common.sh
. "$root/scripts/windows-common.sh"

find_wine
mkdir -p "$out"
cd "$root"

configure_engine
cmake --build --preset mingw-engine -j "$jobs"
tools_built=1  # the helper programs of tools/ are part of that build

build_window

# A Japanese locale for Wine to take code page 932 from.
locales=$out/locale
if [ ! -d "$locales/ja_JP.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" 2>/dev/null ||
    [ -d "$locales/ja_JP.UTF-8" ] || { say "localedef cannot build ja_JP.UTF-8"; exit 1; }
fi

# Wine: a prefix of our own, its server kept up for the whole stage (CTest
# would otherwise wait on the server each program leaves behind).
export WINEPREFIX=$out/wine
unset DISPLAY WAYLAND_DISPLAY
say "preparing the Wine prefix"
start_wine

# Drive T: is an empty scratch folder, for a data folder at a drive root;
# drive U: has a volume label, for the window's drive list.
rm -rf "$out/drive-t" "$out/drive-u"
mkdir -p "$out/drive-t" "$out/drive-u"
printf 'NOLVAR' >"$out/drive-u/.windows-label"
ln -sfn "$out/drive-t" "$WINEPREFIX/dosdevices/t:"
ln -sfn "$out/drive-u" "$WINEPREFIX/dosdevices/u:"
export NOLVAR_TEST_DRIVE=t:
# The window's programs find Qt's DLLs and the compiler's runtime here.
WINEPATH=$(window_winepath)
export WINEPATH
# Qt's offscreen platform takes its fonts from one folder: the fonts the
# Linux build draws with. Wine hands no QT_* variable from Linux to a
# Windows program, so the variable goes into the prefix's environment.
rm -rf "$out/fonts"
mkdir -p "$out/fonts"
cp /usr/share/fonts/opentype/ipafont-gothic/ipag*.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf \
  "$out/fonts/"
"$wine" reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ /d "Z:${out//\//\\}\\fonts" /f >/dev/null 2>&1

# Wine's desktop process is started now, outside every test: started by a
# test's program, it kept the test's output open and CTest waited for it
# past the test's end. (The tests' programs also run through
# wine-test-runner.sh, which keeps their output off CTest's pipes.)
hold_desktop

# The test presets leave out "cli", "differential", "occupancy_cli" and
# "occupancy_differential", Python scripts that run the programs as host
# programs (the Windows converter is covered by the windows tests), and take
# the window's tests alone from its build.
engine_tests=(--preset mingw-engine -j "$jobs")
window_tests=(--preset mingw-window -j "$jobs")

say "tests in the English locale (code page 1252)"
LANG=C.UTF-8 LC_ALL=C.UTF-8 ctest "${engine_tests[@]}"
LANG=C.UTF-8 LC_ALL=C.UTF-8 ctest "${window_tests[@]}"

say "Windows and window tests in the Japanese locale (code page 932)"
LOCPATH=$locales LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 ctest "${engine_tests[@]}" -L windows
LOCPATH=$locales LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 ctest "${window_tests[@]}"

say "the layout tests again with Windows' own platform plug-in, drawn by Wine on a virtual screen"
release_desktop
LANG=C.UTF-8 LC_ALL=C.UTF-8 on_virtual_screen "1024x768x24 -dpi 96" \
  "$wine" "$window/tests/ui/ui_tests.exe" -platform windows --gtest_filter='WindowTest.*'

say "the zip and the installer, as a user unpacks or installs and runs them"
"$root/scripts/package-windows.sh" --check
