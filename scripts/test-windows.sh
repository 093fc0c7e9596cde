#!/usr/bin/env bash
# Cross-builds the engine, the parameter code, the batch converter and their
# tests for 64-bit Windows with MinGW-w64 and runs the tests under Wine:
# every test in an English locale (code page 1252), then the Windows tests
# again in a Japanese one (code page 932).
#
# Everything lives in build-win/ (or $NOLVAR_WIN_BUILD): GoogleTest built
# for MinGW, the build, the Wine prefix, a ja_JP locale and a scratch drive.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${NOLVAR_WIN_BUILD:-$root/build-win}
jobs=${NOLVAR_JOBS:-2}
toolchain=$root/cmake/toolchain-mingw64.cmake

say() { echo "test-windows: $*" >&2; }

wine=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine=$candidate; break; fi
done
[ -n "$wine" ] || { say "Wine is missing (wine64)"; exit 1; }
# Debian's wine64 keeps its server beside the loader, off PATH; the
# "wineserver" there is a wrapper that makes the server exit with the last
# program, which would undo -p below.
wineserver=""
for candidate in "$(dirname "$wine")/wineserver64" /usr/lib/wine/wineserver64 \
                 "$(command -v wineserver || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wineserver=$candidate; break; fi
done
[ -n "$wineserver" ] || { say "Wine's server is missing (wine64)"; exit 1; }
mkdir -p "$out"

# GoogleTest from Debian's sources, built once with the same toolchain.
gtest=$out/gtest
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  say "building GoogleTest for MinGW"
  cmake -S /usr/src/googletest -B "$out/gtest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$out/gtest-build" -j "$jobs" >/dev/null
  cmake --install "$out/gtest-build" >/dev/null
fi

# CLI11 is header-only: the host's headers, offered to the cross build as a
# package of their own (its package file would add all of /usr/include).
cli11=$out/cli11
mkdir -p "$cli11/include" "$cli11/lib/cmake/CLI11"
ln -sfn /usr/include/CLI "$cli11/include/CLI"
cat >"$cli11/lib/cmake/CLI11/CLI11Config.cmake" <<'EOF'
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
EOF

build=$out/build
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DNOLVAR_BUILD_UI=OFF -DNOLVAR_BUILD_BENCH=OFF -DNOLVAR_BUILD_TESTS=ON \
  -DGTest_DIR="$gtest/lib/cmake/GTest" -DCLI11_DIR="$cli11/lib/cmake/CLI11" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$build" -j "$jobs"

# A Japanese locale for Wine to take code page 932 from.
locales=$out/locale
if [ ! -d "$locales/ja_JP.UTF-8" ]; then
  mkdir -p "$locales"
  localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" 2>/dev/null ||
    [ -d "$locales/ja_JP.UTF-8" ] || { say "localedef cannot build ja_JP.UTF-8"; exit 1; }
fi

# Wine: a prefix of our own, its server kept up for the whole stage (CTest
# would otherwise wait on the server each program leaves behind), no Mono or
# Gecko installers, no debug chatter.
export WINEPREFIX=$out/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINELOADER=$wine
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true' EXIT
say "preparing the Wine prefix"
"$wine" wineboot -i >/dev/null 2>&1 || true

# Drive T: is an empty scratch folder, for a data folder at a drive root.
rm -rf "$out/drive-t"
mkdir -p "$out/drive-t"
ln -sfn "$out/drive-t" "$WINEPREFIX/dosdevices/t:"
export NOLVAR_TEST_DRIVE=t:

# "cli" and "differential" are Python scripts that run the converter as a
# host program; the Windows converter is covered by the windows tests.
host_only='^(cli|differential)$'
ctest_args=(--test-dir "$build" --output-on-failure -j "$jobs" --timeout 120 -E "$host_only")

say "tests in the English locale (code page 1252)"
LANG=C.UTF-8 LC_ALL=C.UTF-8 ctest "${ctest_args[@]}"

say "Windows tests in the Japanese locale (code page 932)"
LOCPATH=$locales LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 ctest "${ctest_args[@]}" -L windows
