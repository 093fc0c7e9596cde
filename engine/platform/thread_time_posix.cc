/*
 * Reads the calling thread's CPU clock through clock_gettime; a failing call gives a zero
 * duration.
 */
#include "engine/platform/thread_time.h"

#include <time.h>

namespace nolvar {

std::chrono::steady_clock::duration ThreadCpuTime() {
  struct timespec ts;
  if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return {};
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

}  // namespace nolvar
