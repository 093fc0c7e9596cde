#include "engine/platform/storage_wait.h"

#ifdef __linux__
#include <sys/resource.h>
#else
#include "engine/platform/thread_time.h"
#endif

namespace nolvar {

#ifdef __linux__

namespace {
std::int64_t VoluntarySwitches() {
  struct rusage usage;
  if (::getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
  return usage.ru_nvcsw;
}
}  // namespace

void StorageWaitMeter::Begin() { blocks_at_begin_ = VoluntarySwitches(); }

bool StorageWaitMeter::Waited(std::size_t files) {
  // Most files of the stretch blocked at least once.
  const std::int64_t blocks = VoluntarySwitches() - blocks_at_begin_;
  return files > 0 && static_cast<std::size_t>(blocks) * 2 >= files;
}

#else

namespace {

// Too short a stretch says nothing where the processor time advances in
// ticks of about 16 ms.
constexpr std::chrono::milliseconds kLeastVerdictTime(50);

}  // namespace

void StorageWaitMeter::Begin() {
  wall_at_begin_ = Clock::now();
  cpu_at_begin_ = ThreadCpuTime();
}

bool StorageWaitMeter::Waited(std::size_t /*files*/) {
  wall_ += Clock::now() - wall_at_begin_;
  cpu_ += ThreadCpuTime() - cpu_at_begin_;
  if (wall_ < kLeastVerdictTime) return false;
  // Waiting for most of the time measured, with a margin for the time a
  // busy machine keeps a ready thread off the processor.
  const bool waited = cpu_ * 4 < wall_;
  wall_ = cpu_ = {};
  return waited;
}

#endif

}  // namespace nolvar
