# Shared by the Windows scripts (test-windows.sh, package-windows.sh,
# check-windows-installer.sh, screenshot-windows.sh); sourced, not run.
# Expects $root (the clone) and defines the cross builds' folders and the
# functions below. The builds are the presets "mingw-engine" and
# "mingw-window" of CMakePresets.json.
#
#   out          build-win/: every Windows build and Wine prefix of the clone
#   toolchain    the MinGW-w64 toolchain file
#   jobs         parallel build jobs ($NOLVAR_JOBS, default 2)

out=$root/build-win
toolchain=$root/cmake/toolchain-mingw64.cmake
jobs=${NOLVAR_JOBS:-2}
mingw_gxx=x86_64-w64-mingw32-g++-posix

say() { echo "$(basename "$0" .sh): $*" >&2; }

# Sets $wine and $wineserver. Debian's wine64 keeps both beside each other,
# off PATH; the "wineserver" there is a wrapper that makes the server exit
# with the last program, which would undo a persistent server.
find_wine() {
  wine="" wineserver=""
  local candidate
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine=$candidate; break; fi
  done
  [ -n "$wine" ] || { say "Wine is missing (wine64)"; return 1; }
  for candidate in "$(dirname "$wine")/wineserver64" /usr/lib/wine/wineserver64 \
                   "$(command -v wineserver || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then wineserver=$candidate; break; fi
  done
  [ -n "$wineserver" ] || { say "Wine's server is missing (wine64)"; return 1; }
}

# Ends every Wine program of $WINEPREFIX, its server with them.
end_wine_programs() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}

# Makes $WINEPREFIX a Wine prefix of its own and keeps its server up until
# the calling script ends, without Mono or Gecko installers, debug chatter
# or menu entries on the host for the Start menu's shortcuts.
start_wine() {
  export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINELOADER=$wine WINESERVER=$wineserver
  mkdir -p "$WINEPREFIX"
  end_wine_programs
  "$wineserver" -p
  # shellcheck disable=SC2064  # the server of this prefix, named now
  trap "WINEPREFIX='$WINEPREFIX' '$wineserver' -k 2>/dev/null || true; WINEPREFIX='$WINEPREFIX' '$wineserver' -w 2>/dev/null || true" EXIT
  "$wine" wineboot -i >/dev/null 2>&1 || true
}

# Wine starts the desktop process of a prefix (explorer.exe /desktop) for
# the first program that needs a window station, as that program's child:
# it inherits the program's output, and lives while any program of the
# prefix does. Whoever waits for that output to end (CTest, a $(...)) then
# waits for the desktop too. hold_desktop starts an idle program with its
# output on /dev/null and waits until the desktop is up, so that no later
# program starts one; release_desktop ends the idle program. (on_virtual_screen
# ends both and gives its command a desktop of its own, on its screen.)
hold_desktop() {
  local ready=$WINEPREFIX/drive_c/hold_desktop.ready
  rm -f "$ready"
  install_tool hold_desktop "$WINEPREFIX/drive_c"
  "$wine" 'C:\hold_desktop.exe' 'C:\hold_desktop.ready' </dev/null >/dev/null 2>&1 &
  desktop_holder=$!
  for _ in $(seq 300); do
    [ -e "$ready" ] && return 0
    kill -0 "$desktop_holder" 2>/dev/null || break
    sleep 0.1
  done
  say "Wine's desktop did not start"
  return 1
}

release_desktop() {
  [ -n "${desktop_holder:-}" ] || return 0
  kill "$desktop_holder" 2>/dev/null || true
  wait "$desktop_holder" 2>/dev/null || true
  desktop_holder=""
}

# Configures build-win/build (the preset "mingw-engine"): the engine, the
# parameter code, the batch converter, their tests under Wine, and the
# helper programs of tools/, all linked statically. Needs $wine.
configure_engine() {
  prepare_test_packages
  (cd "$root" && cmake --preset mingw-engine \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-test-runner.sh;$wine" >/dev/null)
}

# Copies a helper program of tools/, built for Windows and static so that it
# runs in any prefix, into a folder: install_tool NAME FOLDER. The first
# call builds them (the build preset "mingw-tools").
install_tool() {
  if [ -z "${tools_built:-}" ]; then
    configure_engine
    (cd "$root" && cmake --build --preset mingw-tools -j "$jobs" >"$out/tools.log" 2>&1) ||
      { cat "$out/tools.log" >&2; say "the helper programs of tools/ did not build"; return 1; }
    tools_built=1
  fi
  cp "$out/build/tools/$1.exe" "$2/"
}

# Runs a command on a virtual screen of its own: xvfb-run with the server
# arguments `screen` ("1024x768x24 -dpi 96"). Wine's desktop process draws
# on the screen of the program that started it and outlives that program by
# several seconds; one left by wineboot or a console program has no screen,
# and the windows of a program started then never appear. So the prefix's
# programs are ended before the command, and after it while its screen is
# still up (nothing of it outlives the screen), and the server is kept up
# again.
on_virtual_screen() {
  local screen=$1 status=0
  shift
  end_wine_programs
  # shellcheck disable=SC2016  # expanded by the inner shell
  xvfb-run -a -s "-screen 0 $screen" bash -c \
    'status=0; "$@" || status=$?; "$WINESERVER" -k 2>/dev/null; "$WINESERVER" -w 2>/dev/null; exit "$status"' \
    on_virtual_screen "$@" || status=$?
  "$wineserver" -p
  return "$status"
}

# The table the Linux build makes of examples/sample-data, the bytes every
# Windows build must give: linux_table FOLDER copies the sample data into
# FOLDER/linux-data and converts it there to ConvFile/check.csv.
linux_table() {
  local folder=$1
  [ -x "$root/build/cli/nolvar-convert" ] || "$root/scripts/build.sh"
  rm -rf "$folder/linux-data"
  cp -r "$root/examples/sample-data" "$folder/linux-data"
  "$root/build/cli/nolvar-convert" --folder "$folder/linux-data" --out check >/dev/null 2>&1
}

# Makes the installer of an install tree: make_msi TREE VERSION MSI, from
# packaging/windows/NolvarFileConvert.wxs with wixl (msitools), the tree's
# files listed by wixl-heat. Then msibuild mends what wixl 0.101 leaves:
#   - wixl writes the tables' texts in the code page of WINDOWS_LANGUAGE and
#     marks none: the database is marked as code page 932, so that Windows
#     reads the Japanese names the same on every system;
#   - wixl numbers the root "HKEY_CURRENT_USER, or HKEY_LOCAL_MACHINE per
#     machine" (HKMU) 4: Windows Installer's number is -1;
#   - wixl drops IncludeMaximum: the row that removes older versions also
#     takes a rebuilt installer of the same version (attributes 256 + 512).
make_msi() {
  local tree=$1 version=$2 msi=$3 work
  work=$(mktemp -d)
  # wixl takes relative paths only, from its working folder.
  ln -s "$(realpath "$tree")" "$work/tree"
  cp "$root/app/icon.ico" "$work/icon.ico"
  (cd "$work" && find tree/ -type f | LC_ALL=C sort |
    wixl-heat -p tree/ -x NolvarFileConvert.exe -x NolvarTrendView.exe -x nolvar-convert.exe \
      -x nolvar-occupancy.exe -x guide-ja.html --directory-ref INSTALLDIR \
      --component-group AppFiles --var var.SourceDir --win64 >files.wxs)
  printf '\r\n\r\n932\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
  (cd "$work" && export WINDOWS_LANGUAGE=ja &&
    wixl -a x64 -D Version="$version" -D SourceDir=tree -D Win64=yes -D IconFile=icon.ico \
      -o product.msi "$root/packaging/windows/NolvarFileConvert.wxs" files.wxs &&
    msiinfo export product.msi Upgrade |
      awk 'BEGIN { FS = OFS = "\t" } NR > 3 && $7 ~ /^OLDERVERSIONFOUND/ { $5 = 768 } { print }' \
        >Upgrade.idt &&
    # shellcheck disable=SC2016  # SQL's quotes
    msibuild product.msi -i _ForceCodepage.idt -i Upgrade.idt \
      -q 'UPDATE `Registry` SET `Root` = -1 WHERE `Root` = 4') ||
    { say "wixl could not make the installer"; rm -rf "$work"; return 1; }
  mv "$work/product.msi" "$msi"
  rm -rf "$work"
}

# GoogleTest from Debian's sources and the host's CLI11 headers, offered to
# the cross builds as packages: sets $gtest_dir and $cli11_dir.
prepare_test_packages() {
  local gtest=$out/gtest
  if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    say "building GoogleTest for MinGW"
    cmake -S /usr/src/googletest -B "$out/gtest-build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$gtest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
    cmake --build "$out/gtest-build" -j "$jobs" >/dev/null
    cmake --install "$out/gtest-build" >/dev/null
  fi
  gtest_dir=$gtest/lib/cmake/GTest

  # CLI11 is header-only; its own package file would add all of /usr/include.
  local cli11=$out/cli11
  mkdir -p "$cli11/include" "$cli11/lib/cmake/CLI11"
  ln -sfn /usr/include/CLI "$cli11/include/CLI"
  cat >"$cli11/lib/cmake/CLI11/CLI11Config.cmake" <<'EOF'
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
EOF
  cli11_dir=$cli11/lib/cmake/CLI11
}

# Makes Debian's source packages reachable for apt-get source (a deb-src
# entry for bookworm, added when apt has none for `package`).
ensure_deb_src() {
  local package=$1
  apt-cache showsrc "$package" 2>/dev/null | grep -q '^Version:' && return
  say "adding Debian's source packages to apt"
  local sudo="" mirror
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" | $sudo tee /etc/apt/sources.list.d/nolvar-deb-src.sources >/dev/null
  $sudo apt-get update -qq >&2
}

# Debian's source of QCustomPlot, the viewer's plotting library, which has
# no Windows package: fetched once into a cache beside the Windows Qt (or
# $NOLVAR_QCUSTOMPLOT_SOURCE) and built with the viewer. Sets
# $qcustomplot_src, the folder of qcustomplot.cpp, with the library's
# licence (GPL.txt) and Debian's copyright file.
prepare_qcustomplot() {
  qcustomplot_src=${NOLVAR_QCUSTOMPLOT_SOURCE:-$HOME/.cache/nolvar/qcustomplot-2.1.0}
  [ -f "$qcustomplot_src/qcustomplot.cpp" ] && return
  ensure_deb_src qcustomplot
  say "fetching Debian's source of qcustomplot"
  local work dir
  work=$(mktemp -d)
  (cd "$work" && apt-get source -qq qcustomplot >/dev/null 2>&1) ||
    { say "apt-get source qcustomplot failed"; rm -rf "$work"; return 1; }
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qcustomplot-*' | head -n 1)
  [ -n "$dir" ] && [ -f "$dir/qcustomplot.cpp" ] ||
    { say "apt-get source qcustomplot gave no qcustomplot.cpp"; rm -rf "$work"; return 1; }
  # Moved into place in one step: a half-fetched source is never taken.
  mkdir -p "$(dirname "$qcustomplot_src")"
  rm -rf "$qcustomplot_src.tmp"
  mv "$dir" "$qcustomplot_src.tmp"
  mv "$qcustomplot_src.tmp" "$qcustomplot_src"
  rm -rf "$work"
}

# Builds the window for Windows with the Qt of scripts/build-qt-windows.sh,
# linked to the compiler's shared runtime as Qt's DLLs are, into
# $out/window: NolvarFileConvert.exe, nolvar-convert.exe, the viewer
# NolvarTrendView.exe (with QCustomPlot built from its source), the guide's
# web page and the tests of the window and the viewer. Sets $qt (the Windows Qt) and $window
# (the build folder).
build_window() {
  qt=$("$root/scripts/build-qt-windows.sh")
  window=$out/window
  prepare_test_packages
  prepare_qcustomplot
  # Qt's toolchain file (the preset finds it through NOLVAR_QT_WINDOWS)
  # finds Qt and its host tools, then loads ours.
  (cd "$root" &&
    NOLVAR_QT_WINDOWS=$qt NOLVAR_QCUSTOMPLOT_SOURCE=$qcustomplot_src cmake --preset mingw-window \
      -DCMAKE_CROSSCOMPILING_EMULATOR="${wine:+$root/scripts/wine-test-runner.sh;$wine}" >/dev/null &&
    cmake --build --preset mingw-window -j "$jobs")
}

# The compiler's runtime DLLs that Qt and the window load, one path a line.
runtime_dlls() {
  local dll
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    local path
    path=$("$mingw_gxx" -print-file-name="$dll")
    [ -f "$path" ] || path=/usr/x86_64-w64-mingw32/lib/$dll
    [ -f "$path" ] || { say "$dll is missing from MinGW-w64"; return 1; }
    echo "$path"
  done
}

# A Windows path list for WINEPATH: Qt's DLLs and the compiler's runtime.
window_winepath() {
  local dirs=("$qt/bin") path
  while read -r path; do dirs+=("$(dirname "$path")"); done < <(runtime_dlls)
  local joined="" dir
  for dir in "${dirs[@]}"; do joined+="Z:${dir//\//\\};"; done
  echo "${joined%;}"
}
