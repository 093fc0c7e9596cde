// StorageWaitMeter: tells whether a reading thread is held up by the
// storage (a cold disk, a network share) rather than by its own work.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace nolvar {

// Measures the calling thread over stretches of reading. Owned and used by
// one thread; Begin() and Waited() must be called on the thread that reads.
//
// Linux counts the times the thread blocked in the system (voluntary
// context switches): a read served from the page cache never blocks, one
// that must go to the disk or the network always does, and a thread that
// is merely preempted on a busy machine does not count as waiting. Other
// systems compare the thread's processor time with the time that passed,
// over stretches long enough for the coarse clock Windows keeps; they
// cannot tell waiting from being kept off a crowded processor, so only a
// thread that ran less than a quarter of the time counts as waiting.
class StorageWaitMeter {
 public:
  // Marks the start of a stretch of reading.
  void Begin();

  // Ends the stretch begun by the last Begin(), in which `files` files were
  // read. Returns true when the measure says that the thread spent most of
  // its time waiting for the storage; false otherwise, and while too little
  // has been measured to say.
  bool Waited(std::size_t files);

 private:
  using Clock = std::chrono::steady_clock;
#ifdef __linux__
  std::int64_t blocks_at_begin_ = 0;
#else
  Clock::time_point wall_at_begin_;
  Clock::duration cpu_at_begin_{};
  Clock::duration wall_{};  // measured since the last verdict
  Clock::duration cpu_{};
#endif
};

}  // namespace nolvar
