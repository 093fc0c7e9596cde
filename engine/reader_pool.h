// ReaderPool: the threads that read a folder's files for one reading, and
// the policy that sizes them.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

#include "engine/platform/mutex.h"
#include "engine/platform/storage_wait.h"
#include "engine/read_parallelism.h"

namespace nolvar {

// The readers a reading of `files` files starts with and may grow to under
// `parallel` (the caller's thread included), never more than files nor than
// 64; `grows` when readers are added while they wait for the storage.
struct ReaderCounts {
  std::size_t first = 1, most = 1;
  bool grows = false;
};
ReaderCounts CountReaders(const ReadParallelism& parallel, std::size_t files);

// Tells, after a reader has read a stretch of `files` files, whether it
// waited for the storage through most of it. Called on the reading threads
// at once.
using WaitVerdict = std::function<bool(std::size_t files)>;

// A reading thread's watch on the storage, while its pool may grow: it
// measures one batch of files in four while they find no wait, and every
// batch once one did, so that a slow storage fills the pool at once. Owned
// by one thread.
class GrowthWatch {
 public:
  // `verdict`, when given, stands in for the thread's own measure
  // (StorageWaitMeter).
  explicit GrowthWatch(WaitVerdict verdict = nullptr) : verdict_(std::move(verdict)) {}

  // Before a batch.
  void Begin();
  // After a batch of `files` files: true when the reader waited for the
  // storage through most of it, so that one more reader costs nothing.
  bool Waited(std::size_t files);

 private:
  WaitVerdict verdict_;
  StorageWaitMeter meter_;
  std::size_t batches_ = 0;
  bool measure_all_ = true;
  bool measuring_ = false;
};

// The threads of one reading, besides the caller's, each running `work`
// until it returns. It starts with counts.first readers and adds one on
// each Grow() up to counts.most; when the system refuses a thread, the
// threads already started share the work and no more are tried. Owns its
// threads; `work` must return once the reading is done or stopped, and must
// not throw (it hands its failures to the reading).
class ReaderPool {
 public:
  ReaderPool(const ReaderCounts& counts, std::function<void()> work);
  ~ReaderPool();  // Join()

  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;

  // Starts the threads the reading begins with.
  void Start() NOLVAR_EXCLUDES(mu_);

  // Starts one more thread. Returns false at the ceiling, after Join(), or
  // when the system has no thread to give. Safe from any thread.
  bool Grow() NOLVAR_EXCLUDES(mu_);

  // Starts no thread any more and waits for every thread, those that
  // threads started meanwhile included.
  // REQUIRES: not called from one of the pool's threads.
  void Join() NOLVAR_EXCLUDES(mu_);

  // The most readers so far, the caller included.
  std::size_t readers() const NOLVAR_EXCLUDES(mu_);

  const ReaderCounts& counts() const { return counts_; }

 private:
  bool StartThread() NOLVAR_REQUIRES(mu_);

  const ReaderCounts counts_;
  const std::function<void()> work_;
  mutable Mutex mu_;
  std::vector<std::thread> threads_ NOLVAR_GUARDED_BY(mu_);  // not joined yet
  std::size_t started_ NOLVAR_GUARDED_BY(mu_) = 0;
  bool closed_ NOLVAR_GUARDED_BY(mu_) = false;
};

}  // namespace nolvar
