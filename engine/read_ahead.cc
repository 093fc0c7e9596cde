#include "read_ahead.h"

#include "path_text.h"

namespace nolvar {
namespace {
// Readings a thread may hold ahead of the consumer, per job.
constexpr std::size_t kAheadPerJob = 8;
// Times the consumer yields before it sleeps on a reading that is on its
// way: most arrive within that, and sleeping costs more than the wait.
constexpr int kYieldsBeforeSleep = 200;
}  // namespace

ReadAhead::ReadAhead(const std::filesystem::path& folder,
                     std::vector<const std::filesystem::path*> names, const FreqTable& freq,
                     unsigned jobs)
    : folder_(folder), names_(std::move(names)), freq_(freq) {
  if (jobs <= 1 || names_.size() < 2) return;
  window_.resize(static_cast<std::size_t>(jobs) * kAheadPerJob);
  for (unsigned i = 1; i < jobs; ++i) threads_.emplace_back([this] { Work(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  work_cv_.notify_all();
  for (std::thread& t : threads_) t.join();
}

MeasReading ReadAhead::ReadIndex(MeasFileReader& reader, std::size_t index) const {
  return reader.Read(JoinName(folder_, *names_[index]), freq_);
}

void ReadAhead::Work() {
  MeasFileReader reader;
  std::unique_lock lock(mu_);
  for (;;) {
    work_cv_.wait(lock, [&] {
      return stop_ || next_ >= names_.size() || next_ < taken_ + window_.size();
    });
    if (stop_ || next_ >= names_.size()) return;
    std::size_t index = next_++;
    lock.unlock();
    MeasReading reading = ReadIndex(reader, index);
    lock.lock();
    window_[index % window_.size()] = std::move(reading);
    ready_cv_.notify_one();
  }
}

MeasReading ReadAhead::Take() {
  if (threads_.empty()) return ReadIndex(own_reader_, taken_++);
  std::unique_lock lock(mu_);
  const std::size_t index = taken_;
  if (index >= next_) {  // no thread has it: read it here
    next_ = index + 1;
    lock.unlock();
    MeasReading reading = ReadIndex(own_reader_, index);
    lock.lock();
    ++taken_;
    lock.unlock();
    work_cv_.notify_all();
    return reading;
  }
  std::optional<MeasReading>& slot = window_[index % window_.size()];
  for (int i = 0; i < kYieldsBeforeSleep && !slot.has_value(); ++i) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
  ready_cv_.wait(lock, [&] { return slot.has_value(); });
  MeasReading reading = std::move(*slot);
  slot.reset();
  ++taken_;
  lock.unlock();
  work_cv_.notify_all();
  return reading;
}

}  // namespace nolvar
