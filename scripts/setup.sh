#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: installs
# only what is missing, and uses sudo only when not already root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  qt6-base-dev libqcustomplot-dev qt6-translations-l10n fonts-ipafont-gothic xvfb xauth
  python3 python3-pandas python3-markdown time
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix wine64 locales wixl msitools
  dpkg-dev lintian debootstrap mount desktop-file-utils libxcb1-dev
  libfuse3-dev fuse3 liburing-dev strace linux-perf
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
