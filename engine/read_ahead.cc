#include "engine/read_ahead.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "engine/path_text.h"

namespace nolvar {
namespace {
// Readings a thread may hold ahead of the consumer, per job.
constexpr std::size_t kAheadPerJob = 64;
// More reading threads than this gain nothing on any disk and only cost
// memory, whatever the caller asks for.
constexpr unsigned kMaxJobs = 64;
// Files a thread claims at once.
constexpr std::size_t kBatch = 4;
// Times the consumer yields before it sleeps on a reading that is on its
// way: most arrive within that, and sleeping costs more than the wait.
constexpr int kYieldsBeforeSleep = 200;
}  // namespace

ReadAhead::ReadAhead(const std::filesystem::path& folder,
                     std::vector<const std::filesystem::path*> names, const FreqTable& freq,
                     unsigned jobs)
    : prefix_(FolderPrefix(folder)), names_(std::move(names)), freq_(freq) {
  // No more jobs than files, nor than the ceiling.
  jobs = static_cast<unsigned>(std::min<std::size_t>({jobs, names_.size(), kMaxJobs}));
  if (jobs <= 1) return;
  window_.resize(static_cast<std::size_t>(jobs) * kAheadPerJob);
  for (unsigned i = 1; i < jobs; ++i) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // the system has no more threads to give: the started ones read
    }
  }
}

ReadAhead::~ReadAhead() {
  {
    MutexLock lock(mu_);
    stop_ = true;
  }
  work_cv_.SignalAll();
  for (std::thread& t : threads_) t.join();
}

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
    for (std::size_t i = 0; i < count; ++i) batch[i] = ReadIndex(reader, path, first + i);
    lock.Lock();
    for (std::size_t i = 0; i < count; ++i) {
      window_[(first + i) % window_.size()] = std::move(batch[i]);
    }
    if (consumer_waiting_) ready_cv_.Signal();
  }
}

MeasReading ReadAhead::Take() {
  if (threads_.empty()) return ReadIndex(own_reader_, own_path_, read_alone_++);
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
      MeasReading reading = ReadIndex(own_reader_, own_path_, index);
      lock.Lock();
      window_[index % window_.size()] = std::move(reading);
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
