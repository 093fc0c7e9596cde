#!/usr/bin/env bash
# Builds the Debian package (scripts/package-deb.sh, which checks it with
# lintian), then tests it as a user meets it: inside a fresh minimal
# Debian 12, tests/packaging/deb_user_check.sh installs it with apt-get,
# converts the samples, opens and closes the window under xvfb-run and
# removes the package again.
#
# The fresh system needs root, debootstrap (scripts/setup.sh installs it)
# and the right to mount; where one of them is missing, or with
# NOLVAR_DEB_INSTALL_TEST=0, that test is skipped with a line saying why.
# It runs in a mount and PID namespace of its own, so no mount and no
# process outlives it; its copy of the system lives in memory (on disk,
# deleted afterwards, when less than 2 GB of memory is free).
#
# The base system is bootstrapped once into $NOLVAR_DEB_BASE (default
# /var/tmp/nolvar-deb-bookworm, about 210 MB) and copied for every run.
# The log of the last run is build-deb/test-deb.log.
#
# Usage: scripts/test-deb.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-deb
base=${NOLVAR_DEB_BASE:-/var/tmp/nolvar-deb-bookworm}
limit=${NOLVAR_DEB_TIME_LIMIT:-1200}  # seconds for the test in the fresh system

say() { echo "test-deb: $*" >&2; }
skip() {
  say "SKIPPED the install test on a fresh Debian 12: $*"
  exit 0
}
start=$SECONDS
deb=$("$root/scripts/package-deb.sh" | tail -n 1)
say "package $deb ($(stat -c %s "$deb") bytes) built and lintian-clean in $((SECONDS - start)) s"

[ "${NOLVAR_DEB_INSTALL_TEST:-1}" != 0 ] || skip "NOLVAR_DEB_INSTALL_TEST=0"
[ "$(id -u)" -eq 0 ] || skip "it needs root (debootstrap, chroot, mounts)"
command -v debootstrap >/dev/null || skip "debootstrap is missing (scripts/setup.sh installs it)"

# Mounts are made in a mount namespace of our own and must not show outside
# it. unshare makes them private; in a chroot it cannot ("/" is no mount
# point there), which is fine only where mounts do not propagate anyway. A
# probe mount tells which, and whether we may mount at all.
propagation=""
probe=$(mktemp -d /var/tmp/nolvar-deb-probe.XXXXXX)
for mode in private unchanged; do
  unshare --mount --propagation "$mode" mount -t tmpfs nolvar-probe "$probe" 2>/dev/null || continue
  if grep -qF " $probe " /proc/self/mountinfo; then
    umount "$probe" || say "cannot unmount the probe $probe"
    continue
  fi
  propagation=$mode
  break
done
rmdir "$probe" 2>/dev/null || true
[ -n "$propagation" ] ||
  skip "this system does not let us mount in a namespace of our own without the mounts showing" \
    "outside it (a container without CAP_SYS_ADMIN, or a chroot with shared mounts?)"
ns=(unshare --mount --propagation "$propagation" --pid --fork --kill-child)

# The Debian mirror this machine uses (deb822 or one-line sources).
mirror=$({ sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources
  sed -n 's/^deb  *\(\[[^]]*\]  *\)\{0,1\}\([^ ]*\).*/\2/p' /etc/apt/sources.list; } 2>/dev/null |
  head -n 1 || true)
[ -n "$mirror" ] || skip "no Debian mirror is configured on this machine"

# The base system, made once; the lock keeps two runs from making it at once.
mkdir -p "$(dirname "$base")"
exec 9>"$base.lock"
flock 9
if [ ! -f "$base/.complete" ]; then
  say "bootstrapping a minimal Debian 12 into $base (once; log $base.log)"
  step=$SECONDS
  rm -rf "$base"
  "${ns[@]}" debootstrap --variant=minbase bookworm "$base" "$mirror" >"$base.log" 2>&1 ||
    { say "debootstrap failed, see $base.log"; exit 1; }
  # The archive this machine builds against, security updates included.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    cp /etc/apt/sources.list.d/debian.sources "$base/etc/apt/sources.list.d/"
    rm -f "$base/etc/apt/sources.list"
  elif [ -f /etc/apt/sources.list ]; then
    cp /etc/apt/sources.list "$base/etc/apt/"
  fi
  touch "$base/.complete"
  say "bootstrapped in $((SECONDS - step)) s"
fi
# The lock stays held until the end, so that the base is not made again
# under a run that copies it.

# What goes into the fresh system, and the empty folder it is mounted on.
stage=$(mktemp -d /var/tmp/nolvar-deb-run.XXXXXX)
cleanup() {
  # The namespace is gone by now, and its mounts with it; never delete
  # through a mount that is still there.
  if grep -qF " $stage/" /proc/self/mountinfo; then
    say "mounts remain under $stage; not deleting it"
  else
    rm -rf "$stage"
  fi
}
trap cleanup EXIT
mkdir -m 755 "$stage/root" "$stage/deb-check"
cp "$deb" "$root/examples/sample-table.csv" "$root/tests/packaging/deb_user_check.sh" \
  "$stage/deb-check/"
g++ -std=c++20 -O1 -Wall -Wextra "$root/tests/packaging/x_window.cc" -o "$stage/deb-check/x_window" \
  -lxcb
chmod -R a+rX "$stage/deb-check"

# Inside the namespace: a copy of the base system, /dev and /proc, then the
# test as root in the chroot. The copy (about 700 MB at its largest) is kept
# in memory where there is room: it vanishes with the namespace, and a copy
# on disk is slow to delete.
memory=$(sed -n 's/^MemAvailable: *\([0-9]*\) kB/\1/p' /proc/meminfo)
in_memory=$((${memory:-0} >= 2 * 1024 * 1024))
inside='set -e
stage=$1 base=$2 in_memory=$3 fresh=$1/root
[ "$in_memory" = 0 ] || mount -t tmpfs -o size=4g,mode=755 nolvar-deb "$fresh"
cp -a "$base/." "$fresh/"
cp /etc/resolv.conf "$fresh/etc/"
cp -a "$stage/deb-check" "$fresh/tmp/"
mount --rbind /dev "$fresh/dev"
mount -t proc proc "$fresh/proc"
chroot "$fresh" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  bash /tmp/deb-check/deb_user_check.sh'

say "installing, using and removing the package in a fresh Debian 12 (log $build/test-deb.log)"
step=$SECONDS
status=0
timeout --kill-after=10 "$limit" "${ns[@]}" bash -c "$inside" inside "$stage" "$base" "$in_memory" \
  >"$build/test-deb.log" 2>&1 || status=$?
grep '^deb-check: \|^  ' "$build/test-deb.log" >&2 || true
[ "$status" -ne 124 ] || say "stopped after $limit s"
[ "$status" -eq 0 ] || { say "FAILED (status $status); see $build/test-deb.log"; exit 1; }
say "passed in $((SECONDS - step)) s ($((SECONDS - start)) s in all)"
