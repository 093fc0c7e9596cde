// ReadParallelism: how many measurement files a reading reads at once.
#pragma once

namespace nolvar {

// How many files a run reads at once. The result never depends on it.
struct ReadParallelism {
  // Reading threads while the storage keeps up: 0 means one per hardware
  // thread; 1 reads every file on the calling thread, one after the other.
  unsigned jobs = 0;
  // Files read at once. 0 chooses by itself: it starts with `jobs` readers
  // and adds readers, up to kAutoIoDepth, while the readers find themselves
  // waiting for the storage (a cold disk, a network share) rather than
  // working; on a warm cache it stays at `jobs`. N > 0 reads N files at
  // once from the start, whatever `jobs` says.
  unsigned io_depth = 0;
};

// The automatic choice's ceiling: enough reads in flight to hide a network
// round trip behind the others, few enough that their buffers stay small.
inline constexpr unsigned kAutoIoDepth = 32;

}  // namespace nolvar
