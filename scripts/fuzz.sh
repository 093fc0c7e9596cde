#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ (the preset
# "fuzz", whose tests run each target once over its seeds) and runs each for
# the given number of seconds (default 30), starting from the seeds in
# tests/fuzz/corpus/<target>/. Prints the executions of every target and
# their total. Exits non-zero when a target crashes, leaving the input that
# crashed it in build-fuzz/crashes/<target>/.
#
# Usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build="$root/build-fuzz"

(cd "$root" && cmake --preset fuzz >/dev/null && cmake --build --preset fuzz)

# Largest input per target. The reader, splitter and line targets repeat
# part of their input themselves to reach long lines, so their inputs stay
# small and fast.
declare -A max_len=(
  [meas_reader_fuzz]=8192
  [text_lines_fuzz]=4096
  [splitters_fuzz]=4096
  [numbers_fuzz]=512
  [param_file_fuzz]=8192
  [trend_table_fuzz]=8192
)
targets=(meas_reader_fuzz text_lines_fuzz splitters_fuzz numbers_fuzz param_file_fuzz trend_table_fuzz)

# The reader and parameter targets write each input to a scratch file; a
# memory file system makes that about three times faster. libFuzzer ends
# without the targets' exit handlers, so the scratch folder goes here.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$shm/nolvar-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
total=0
failed=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  rm -rf "$crashes"  # only this run's crashes are left here
  mkdir -p "$corpus" "$crashes"
  # The repo's seeds go first; the working corpus grows between runs.
  seeds="$root/tests/fuzz/corpus/$t"
  log="$build/$t.log"
  status=0
  "$build/tests/fuzz/$t" "$corpus" "$seeds" -max_total_time="$seconds" \
    -max_len="${max_len[$t]}" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$crashes/" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  runs=${runs:-0}
  total=$((total + runs))
  if [ "$status" -ne 0 ]; then
    failed+=("$t")
    printf '%-18s %12s executions  CRASH (see %s, inputs in %s)\n' "$t" "$runs" "$log" "$crashes"
    grep -m1 -E 'ERROR|fuzz check failed|runtime error' "$log" || true
  else
    printf '%-18s %12s executions\n' "$t" "$runs"
  fi
done
printf '%-18s %12s executions in %s s per target\n' total "$total" "$seconds"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in ${failed[*]}" >&2
  exit 1
fi
