#!/usr/bin/env bash
# Builds the whole project with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (the preset "asan") and runs
# every CTest test there. Any sanitizer report ends its test with a failure.
# The build also fails on what Clang's thread-safety analysis finds
# (-Werror=thread-safety) and warns of names that shadow others (-Wshadow).
#
# Usage: scripts/test-sanitizers.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

# A build-asan/ configured for GCC (as it was before) starts afresh: CMake
# would drop the preset's flags along with the changed compiler.
[ ! -f build-asan/CMakeCache.txt ] || grep -q '^CMAKE_CXX_COMPILER:.*clang' build-asan/CMakeCache.txt ||
  rm -f build-asan/CMakeCache.txt
cmake --preset asan >/dev/null
cmake --build --preset asan

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --preset asan "$@"
