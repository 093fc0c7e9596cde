#!/usr/bin/env bash
# Builds the Debian package dist/nolvar-file-convert_<version>_<arch>.deb:
# a release build in build-deb/ (the preset "deb": the programs only, here
# with Debian's hardening flags), packed by CPack's DEB generator (the
# package preset "deb"), then checked with lintian, whose errors and
# warnings fail the script. Prints the package's path last.
#
# Usage: scripts/package-deb.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-deb
dist=$root/dist
cd "$root"

say() { echo "package-deb: $*" >&2; }

# The flags a Debian package build uses, all hardening included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake --preset deb -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build --preset deb >&2

rm -rf "$build/cpack"
cpack --preset deb >/dev/null
debs=("$build"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { say "cpack made no single package"; exit 1; }
mkdir -p "$dist"
deb=$dist/$(basename "${debs[0]}")
mv -f "${debs[0]}" "$deb"

say "lintian $deb"
lintian --fail-on error,warning --display-info "$deb" >&2
echo "$deb"
