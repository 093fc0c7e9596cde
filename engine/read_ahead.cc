#include "engine/read_ahead.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "engine/platform/path_text.h"
#include "engine/platform/storage_wait.h"

namespace nolvar {
namespace {
// Readings that may wait ahead of the consumer, per reader the run starts
// with, and per reader it may grow to: readers added for a slow storage
// need room only for what they have in flight, and a small window stays in
// the processor's cache.
constexpr std::size_t kAheadPerReader = 64;
constexpr std::size_t kAheadPerAddedReader = 8;
// The consumer measures one of this many of the files it reads itself: the
// measure costs two system calls, as much as a small file's reading.
constexpr std::size_t kConsumerMeasureEvery = 8;
// Files a thread claims at once.
constexpr std::size_t kBatch = 4;
// Times the consumer yields before it sleeps on a reading that is on its
// way: most arrive within that, and sleeping costs more than the wait.
constexpr int kYieldsBeforeSleep = 200;
}  // namespace

ReadAhead::ReadAhead(const std::filesystem::path& folder,
                     std::vector<const std::filesystem::path*> names, const FreqTable& freq,
                     const ReadParallelism& parallel, WaitVerdict storage_waited)
    : prefix_(FolderPrefix(folder)),
      names_(std::move(names)),
      freq_(freq),
      storage_waited_(std::move(storage_waited)),
      pool_(CountReaders(parallel, names_.size()), [this] { Work(); }) {
  // The readers the run starts with and those it may reach, the consumer
  // included.
  const ReaderCounts& counts = pool_.counts();
  grows_ = counts.grows;
  if (counts.most <= 1) return;
  alone_ = false;
  {
    MutexLock lock(mu_);
    window_.resize(std::max(counts.first * kAheadPerReader, counts.most * kAheadPerAddedReader));
  }
  pool_.Start();
}

ReadAhead::~ReadAhead() {
  {
    MutexLock lock(mu_);
    stop_ = true;  // no thread is added after this
  }
  work_cv_.SignalAll();
  pool_.Join();
}

std::size_t ReadAhead::readers() const { return pool_.readers(); }

MeasReading ReadAhead::ReadIndex(MeasFileReader& reader, std::filesystem::path::string_type& path,
                                 std::size_t index) const {
  path.assign(prefix_).append(names_[index]->native());
  return reader.Read(path.c_str(), freq_);
}

void ReadAhead::Work() {
  try {
    ReadClaimed();
  } catch (...) {
    // The consumer would otherwise wait for the readings this thread had
    // claimed.
    MutexLock lock(mu_);
    if (!failure_) failure_ = std::current_exception();
    ready_cv_.Signal();
  }
}

void ReadAhead::ReadClaimed() {
  MeasFileReader reader;
  std::filesystem::path::string_type path;
  std::array<MeasReading, kBatch> batch;
  GrowthWatch watch(storage_waited_);
  MutexLock lock(mu_);
  for (;;) {
    ++idle_workers_;
    while (!stop_ && next_ < names_.size() && !HasRoom()) work_cv_.Wait(mu_);
    --idle_workers_;
    if (stop_ || next_ >= names_.size()) return;
    // A few files per claim keep the lock out of the way of small files.
    const std::size_t first = next_;
    const std::size_t count =
        std::min({kBatch, names_.size() - first, taken_ + window_.size() - first});
    next_ += count;
    lock.Unlock();
    // A reader that waited for the storage through most of its batch leaves
    // the processor idle: one more reader keeps one more request in flight
    // at no cost. On a warm cache the pool stays as it started.
    if (grows_) watch.Begin();
    for (std::size_t i = 0; i < count; ++i) batch[i] = ReadIndex(reader, path, first + i);
    const bool waited = grows_ && watch.Waited(count);
    lock.Lock();
    for (std::size_t i = 0; i < count; ++i) {
      window_[(first + i) % window_.size()] = std::move(batch[i]);
    }
    if (consumer_waiting_) ready_cv_.Signal();
    if (waited) AddReader();
  }
}

void ReadAhead::AddReader() {
  if (!stop_ && next_ < names_.size()) pool_.Grow();
}

MeasReading ReadAhead::Take() {
  if (alone_) return ReadIndex(own_reader_, own_path_, read_alone_++);
  MutexLock lock(mu_);
  std::optional<MeasReading>& slot = window_[taken_ % window_.size()];
  int yields = 0;
  while (!slot.has_value()) {
    if (failure_) std::rethrow_exception(failure_);
    if (next_ < names_.size() && HasRoom()) {
      // Read the next unclaimed file here rather than wait: it may be the
      // one wanted, or one the threads would read later.
      std::size_t index = next_++;
      lock.Unlock();
      const bool measured = grows_ && ++own_reads_ % kConsumerMeasureEvery == 0;
      if (measured) own_meter_.Begin();
      MeasReading reading = ReadIndex(own_reader_, own_path_, index);
      const bool waited = measured && (storage_waited_ ? storage_waited_(1) : own_meter_.Waited(1));
      lock.Lock();
      window_[index % window_.size()] = std::move(reading);
      if (waited) AddReader();
    } else if (yields < kYieldsBeforeSleep) {
      ++yields;
      lock.Unlock();
      std::this_thread::yield();
      lock.Lock();
    } else {
      consumer_waiting_ = true;
      while (!slot.has_value() && !failure_) ready_cv_.Wait(mu_);
      consumer_waiting_ = false;
    }
  }
  MeasReading reading = std::move(*slot);
  slot.reset();
  ++taken_;
  bool wake = idle_workers_ > 0;
  lock.Unlock();
  if (wake) work_cv_.Signal();
  return reading;
}

}  // namespace nolvar
