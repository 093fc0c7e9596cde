#include "engine/reader_pool.h"

#include <algorithm>
#include <system_error>

namespace nolvar {
namespace {
// The measure costs two system calls, as much as a small file's reading: a
// thread that found no wait measures one batch in this many (one that waited
// goes on measuring every batch, so that a slow storage fills the pool at
// once).
constexpr std::size_t kMeasureEveryBatch = 4;
// More reading threads than this gain nothing on any disk and only cost
// memory, whatever the caller asks for.
constexpr unsigned kMaxJobs = 64;
}  // namespace

ReaderCounts CountReaders(const ReadParallelism& parallel, std::size_t files) {
  const unsigned jobs =
      parallel.jobs != 0 ? parallel.jobs : std::max(1u, std::thread::hardware_concurrency());
  const auto cut = [&](unsigned n) { return std::min<std::size_t>({n, files, kMaxJobs}); };
  ReaderCounts counts;
  counts.first = counts.most = cut(jobs);
  if (parallel.io_depth != 0) {
    counts.first = counts.most = cut(parallel.io_depth);
  } else if (jobs > 1) {
    counts.grows = true;
    counts.most = cut(std::max(jobs, kAutoIoDepth));
  }
  counts.first = std::max<std::size_t>(counts.first, 1);
  counts.most = std::max(counts.most, counts.first);
  return counts;
}

void GrowthWatch::Begin() {
  measuring_ = measure_all_ || ++batches_ % kMeasureEveryBatch == 0;
  if (measuring_ && !verdict_) meter_.Begin();
}

bool GrowthWatch::Waited(std::size_t files) {
  if (!measuring_) return false;
  const bool waited = verdict_ ? verdict_(files) : meter_.Waited(files);
  measure_all_ = waited;
  return waited;
}

ReaderPool::ReaderPool(const ReaderCounts& counts, std::function<void()> work)
    : counts_(counts), work_(std::move(work)) {}

ReaderPool::~ReaderPool() { Join(); }

void ReaderPool::Start() {
  MutexLock lock(mu_);
  while (started_ + 1 < counts_.first && StartThread()) {
  }
}

bool ReaderPool::Grow() {
  MutexLock lock(mu_);
  return StartThread();
}

bool ReaderPool::StartThread() {
  if (closed_ || started_ + 1 >= counts_.most) return false;
  try {
    threads_.emplace_back(work_);
  } catch (const std::system_error&) {
    closed_ = true;  // the threads started share the work
    return false;
  }
  ++started_;
  return true;
}

void ReaderPool::Join() {
  for (;;) {
    std::vector<std::thread> joining;
    {
      MutexLock lock(mu_);
      if (threads_.empty()) {
        closed_ = true;
        return;
      }
      joining.swap(threads_);
    }
    for (std::thread& thread : joining) thread.join();
  }
}

std::size_t ReaderPool::readers() const {
  MutexLock lock(mu_);
  return started_ + 1;
}

}  // namespace nolvar
