#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest (the cross builds' emulator):
#   wine-test-runner.sh WINE PROGRAM [ARGUMENTS...]
# The program's output goes through files, not through CTest's pipes: a
# process that Wine starts on the program's behalf (its desktop, a service)
# inherits the program's output and can outlive it, and CTest would wait for
# the pipe to close until the test's timeout although the test had passed.
# On a terminal (a test that needs a console) the program runs as it is.
set -u
wine=$1
shift
if [ -t 1 ]; then exec "$wine" "$@"; fi
dir=$(mktemp -d) || exit 1
status=0
"$wine" "$@" </dev/null >"$dir/out" 2>"$dir/err" || status=$?
cat "$dir/out"
cat "$dir/err" >&2
rm -rf "$dir"
exit "$status"
