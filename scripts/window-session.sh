#!/usr/bin/env bash
# Starts a Windows program under Wine, lets C:\window_probe.exe (built from
# tools/window_probe.cc) find its window by the exact title and close it
# as a user does, and waits for the program to end. Runs on a virtual
# screen (on_virtual_screen of scripts/windows-common.sh), in a prefix that
# start_wine prepared.
#
# Usage: window-session.sh FOLDER TITLE PROGRAM [ARGUMENT...]
#   FOLDER   where the program starts
# Exit status: the probe's (0 the window opened and closed).
set -uo pipefail
folder=$1 title=$2
shift 2
cd "$folder" || exit 1
"$WINELOADER" "$@" &
pid=$!
"$WINELOADER" 'C:\window_probe.exe' "$title" 90
status=$?
if [ "$status" -ne 0 ]; then
  if kill -0 "$pid" 2>/dev/null; then
    echo "window-session: $1 was still running" >&2
    kill "$pid" 2>/dev/null
  else
    wait "$pid"
    echo "window-session: $1 had ended with status $?" >&2
  fi
fi
wait "$pid" 2>/dev/null
exit "$status"
