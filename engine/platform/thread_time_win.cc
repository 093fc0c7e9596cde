/*
 * Adds the calling thread's kernel and user times from GetThreadTimes; a failed call gives a zero
 * duration.
 */
#include "engine/platform/thread_time.h"

#include <windows.h>

#include <cstdint>

namespace nolvar {

std::chrono::steady_clock::duration ThreadCpuTime() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return {};
  // A FILETIME splits one 64-bit tick count into two 32-bit halves; the high half is shifted back
  // on top of the low.
  auto ticks = [](const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // 100 ns units.
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100));
}

}  // namespace nolvar
