#!/usr/bin/env bash
# Cross-builds Qt for 64-bit Windows from Debian's own source of the Qt that
# the Linux build uses, with the project's MinGW-w64 toolchain, and prints
# the folder it is installed in.
#
# Only what the programs and their tests need: Core, Gui, Widgets, Test and
# PrintSupport (which the plotting library of the trend viewer links), the
# windows and offscreen platform plug-ins and the Windows styles, as shared
# libraries. The result is kept outside the clone, in $NOLVAR_QT_WINDOWS or
# ~/.cache/nolvar/qt-<version>-mingw64-gcc<version>, and is built only when
# that folder lacks a finished build of the same key (Qt's version, the
# compiler's version and this script's options), so a machine pays for it
# once (about 25 minutes on two cores). Qt's licence texts are kept in
# licenses/ beside the libraries.
#
# Usage: scripts/build-qt-windows.sh        (prints the Qt prefix on stdout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${NOLVAR_JOBS:-2}
toolchain=$root/cmake/toolchain-mingw64.cmake
say() { echo "build-qt-windows: $*" >&2; }

# The host Qt is the one the Linux build uses; the Windows Qt must match it,
# since its build runs the host's moc, rcc and uic.
qt_version=$(dpkg-query -W -f='${source:Upstream-Version}' qt6-base-dev | sed 's/+.*//')
gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)
[ -n "$qt_version" ] && [ -n "$gcc_version" ] || { say "qt6-base-dev or MinGW-w64 is missing (run scripts/setup.sh)"; exit 1; }

qt_features=(
  -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=ON -DFEATURE_concurrent=OFF -DFEATURE_opengl_dynamic=ON
  -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF
  # Debian's source leaves out the Wintab headers that tablet events need.
  -DFEATURE_tabletevent=OFF
  # Everything from Qt's own copies, so the DLLs need nothing but Windows
  # and the compiler's runtime.
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF
)
key=$(printf '%s\n' "$qt_version" "$gcc_version" "${qt_features[@]}" | sha256sum | cut -c1-12)
prefix=${NOLVAR_QT_WINDOWS:-$HOME/.cache/nolvar/qt-$qt_version-mingw64-gcc${gcc_version%%-*}}
stamp=$prefix/.nolvar-build-key

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
  echo "$prefix"
  exit 0
fi

work=$prefix.work
mkdir -p "$work"

# Debian's source of a Qt package of the installed version, fetched through
# a deb-src entry into $work/src; prints its folder.
fetch_source() {
  local package=$1 dir
  dir=$(find "$work/src" -maxdepth 1 -type d -name "$package-$qt_version*" 2>/dev/null | head -n 1 || true)
  if [ -n "$dir" ] && [ -f "$dir/CMakeLists.txt" ]; then
    echo "$dir"
    return
  fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! apt-cache showsrc "$package" 2>/dev/null | grep -q "^Version: $qt_version"; then
    say "adding Debian's source packages to apt"
    list=/etc/apt/sources.list.d/nolvar-deb-src.sources
    mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    [ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
    [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" | $sudo tee "$list" >/dev/null
    $sudo apt-get update -qq >&2
  fi
  say "fetching Debian's source of $package $qt_version"
  mkdir -p "$work/src/$package"
  (cd "$work/src/$package" && apt-get source -qq "$package" >/dev/null 2>&1)
  dir=$(find "$work/src/$package" -maxdepth 1 -type d -name "$package-$qt_version*" | head -n 1)
  [ -n "$dir" ] || { say "apt-get source $package gave no source folder"; exit 1; }
  mv "$dir" "$work/src/"
  rm -rf "$work/src/$package"
  echo "$work/src/$(basename "$dir")"
}
src=$(fetch_source qt6-base)

say "configuring Qt $qt_version for Windows (key $key)"
rm -rf "$work/build" "$prefix.tmp"
cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix.tmp" "${qt_features[@]}" >"$work/configure.log" 2>&1 ||
  { tail -n 40 "$work/configure.log" >&2; say "configure failed, see $work/configure.log"; exit 1; }

say "building Qt (about 1,200 steps; the log is $work/build.log)"
start=$(date +%s)
cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; say "build failed, see $work/build.log"; exit 1; }
cmake --install "$work/build" >/dev/null

say "built in $(( $(date +%s) - start )) s"

# The licence texts travel with the libraries: Qt's own, Debian's account of
# every file's licence, and those of the third-party code Qt builds in.
licenses=$prefix.tmp/licenses
mkdir -p "$licenses/3rdparty"
cp -r "$src/LICENSES/." "$licenses/"
cp "$src/debian/copyright" "$licenses/debian-copyright.txt"
for dir in "$src"/src/3rdparty/*/; do
  texts=$(find "$dir" -maxdepth 1 -type f \( -iname '*licen*' -o -iname 'copying*' \))
  [ -n "$texts" ] || continue
  mkdir -p "$licenses/3rdparty/$(basename "$dir")"
  # shellcheck disable=SC2086  # one name per line, none with blanks
  cp $texts "$licenses/3rdparty/$(basename "$dir")/"
done

# Put the finished prefix in place in one step, then drop the work folder.
rm -rf "$prefix"
mv "$prefix.tmp" "$prefix"
echo "$key" >"$stamp"
rm -rf "$work"
echo "$prefix"
