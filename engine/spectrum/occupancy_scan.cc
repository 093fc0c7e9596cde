/*
 * Runs an occupancy scan. It checks the window and range, then lists the folder or takes the names
 * the request holds, and selects the files. It lays out the result before reading any file, so an
 * oversized result is refused early. Pool readers and the calling thread claim runs of kRunLength
 * files from a shared counter and fill each recording through LevelCollector. They share counters,
 * throttled progress and the first exception. Once all have joined, the recordings are put in time
 * order and handed to ComputeOccupancy.
 */
#include "engine/spectrum/occupancy_scan.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <numeric>

#include "engine/format/civil_date.h"
#include "engine/format/file_names.h"
#include "engine/format/meas_reader.h"
#include "engine/format/numbers.h"
#include "engine/platform/folder_listing.h"
#include "engine/platform/mutex.h"
#include "engine/platform/path_text.h"
#include "engine/spectrum/occupancy_figures.h"

namespace nolvar {
namespace {

// Progress goes out at most about once per this period, with one more call at the end.
constexpr std::chrono::milliseconds kProgressEvery(20);
// Files a reader takes at once, so that the readers seldom meet at the
// counter.
constexpr std::size_t kRunLength = 16;

// Gathers one file's lines into its recording.
class LevelCollector : public RangeVisitor {
 public:
  // Appends each line to the recording in into, which must be set before each file is read.
  void Line(std::int32_t f, double value) override {
    into->khz.push_back(f);
    into->levels.push_back(value);
  }
  RecordingLevels* into = nullptr;
};

}  // namespace

OccupancyScan::OccupancyScan(OccupancyRequest request, WaitVerdict storage_waited)
    : request_(std::move(request)), storage_waited_(std::move(storage_waited)) {}

OccupancyResult OccupancyScan::Run(SpectrumProgress* progress) {
  OccupancyResult result;
  const double start = ParseLeadingNumber(request_.start_text);
  const double end = ParseLeadingNumber(request_.end_text);
  // Reversed bounds return before any listing or reading.
  if (end < start) {
    result.outcome = OccupancyOutcome::kReversedTimes;
    return result;
  }
  if (request_.low_khz > request_.high_khz) {
    result.outcome = OccupancyOutcome::kReversedFreqs;
    return result;
  }
  std::vector<std::filesystem::path> listed;
  // A listing held in the request is used as it is; otherwise the folder is listed, and a failure
  // ends the run with its error code.
  if (!request_.names) {
    std::error_code ec;
    listed = ListDataFolder(request_.data_folder, ListPattern::kXmlAndCsv, ec);
    if (ec) {
      result.outcome = OccupancyOutcome::kFolderNotListed;
      result.error = ec;
      return result;
    }
  }
  const std::vector<std::filesystem::path>& names = request_.names ? *request_.names : listed;
  result.listed = names.size();

  // The selection of a conversion, in listed order, each with its time.
  std::vector<RecordingLevels> recordings;
  std::string scratch;
  for (const std::filesystem::path& name : names) {
    // kStop ends the selection outright, kRead selects the name, and any other step skips it.
    const NameStep step = StepOfName(name, start, end, scratch);
    if (step == NameStep::kStop) break;
    if (step != NameStep::kRead) continue;
    ++result.selected;
    // A name whose stamp gives no seconds is counted as undated and is not read; only the first
    // such name is kept, for the header.
    if (std::optional<std::int64_t> seconds = StampSeconds(NameStamp(name))) {
      recordings.push_back({*seconds, name, {}, {}});
    } else if (result.undated++ == 0) {
      result.first_undated = name;
    }
  }
  // Read in listed order, kept in time order.
  std::vector<std::size_t> time_order(recordings.size());
  std::iota(time_order.begin(), time_order.end(), 0);
  // stable_sort keeps recordings with equal stamps in listed order.
  std::stable_sort(time_order.begin(), time_order.end(), [&](std::size_t a, std::size_t b) {
    return recordings[a].seconds < recordings[b].seconds;
  });
  std::vector<std::int64_t> seconds;
  for (std::size_t i : time_order) seconds.push_back(recordings[i].seconds);
  PlanOccupancyLayout(request_, seconds, result);
  // The run is refused here, before any file is read.
  if (result.rows > request_.max_rows) {
    result.outcome = OccupancyOutcome::kTooManyRows;
    return result;
  }

  const std::size_t total = recordings.size();
  if (progress != nullptr) progress->FilesDone(0, total);
  const std::filesystem::path::string_type prefix = FolderPrefix(request_.data_folder);
  // next hands out indexes and done counts finished files; the other two count files that gave
  // lines and files that failed to open or read.
  std::atomic<std::size_t> next{0}, done{0}, with_values{0}, not_readable{0};
  Mutex progress_mu;
  std::size_t reported = 0;
  using Clock = std::chrono::steady_clock;
  // The report deadline is kept as a tick count in an atomic, so readers can test it without
  // taking the lock.
  std::atomic<Clock::rep> report_after{(Clock::now() + kProgressEvery).time_since_epoch().count()};
  const auto now_count = [] { return Clock::now().time_since_epoch().count(); };
  Mutex failure_mu;
  std::exception_ptr failure;

  // The pool's readers call work through this reference, so work must be assigned before
  // pool.Start().
  std::function<void()> work;
  const std::size_t runs = (total + kRunLength - 1) / kRunLength;
  ReaderPool pool(CountReaders(request_.parallel, runs), [&] { work(); });
  const bool grows = pool.counts().grows;
  work = [&] {
    try {
      MeasFileReader reader;
      LevelCollector collector;
      std::filesystem::path::string_type path;
      GrowthWatch watch(storage_waited_);
      while (!cancel_.load(std::memory_order_relaxed)) {
        // Each claim takes kRunLength indexes: with 40 files the claims start at 0, 16 and 32, and
        // any later claim ends the loop.
        const std::size_t first = next.fetch_add(kRunLength, std::memory_order_relaxed);
        if (first >= total) break;
        const std::size_t last = std::min(total, first + kRunLength);
        if (grows) watch.Begin();
        for (std::size_t i = first; i < last; ++i) {
          // Each recording is written only by the reader that claimed its index, and recordings is
          // not resized while they read.
          collector.into = &recordings[i];
          path.assign(prefix).append(recordings[i].name.native());
          const RangeReading reading = reader.VisitRange(path.c_str(), request_.low_khz,
                                                         request_.high_khz, collector, &cancel_);
          // A reading stopped by a cancel leaves that file uncounted, so read falls short of total
          // and the run ends as kCancelled.
          if (reading.stopped) return;
          if (reading.lines > 0) with_values.fetch_add(1, std::memory_order_relaxed);
          if (reading.end == ReadEnd::kNotOpened || reading.end == ReadEnd::kNotRegular ||
              reading.end == ReadEnd::kReadError) {
            not_readable.fetch_add(1, std::memory_order_relaxed);
          }
          const std::size_t now = done.fetch_add(1, std::memory_order_relaxed) + 1;
          // The time is checked before the lock and again under it, so one reader reports per
          // period and reported never goes back.
          if (progress != nullptr && now_count() >= report_after.load(std::memory_order_relaxed)) {
            MutexLock lock(progress_mu);
            if (now > reported && now_count() >= report_after.load(std::memory_order_relaxed)) {
              reported = now;
              report_after.store((Clock::now() + kProgressEvery).time_since_epoch().count(),
                                 std::memory_order_relaxed);
              progress->FilesDone(now, total);
            }
          }
        }
        // A reader added only while files are left to read.
        if (grows && watch.Waited(last - first) && !cancel_.load() &&
            next.load(std::memory_order_relaxed) < total) {
          pool.Grow();
        }
      }
    } catch (...) {
      MutexLock lock(failure_mu);
      // Only the first exception is kept; setting cancel_ makes the other readers stop at their
      // next claim or reading.
      if (!failure) failure = std::current_exception();
      cancel_.store(true, std::memory_order_relaxed);
    }
  };
  // The calling thread works too, so work runs even when the pool is never started.
  if (!cancel_.load()) pool.Start();
  work();
  pool.Join();
  result.readers = pool.readers();
  {
    MutexLock lock(failure_mu);
    if (failure) std::rethrow_exception(failure);
  }
  result.read = done.load();
  result.with_values = with_values.load();
  result.not_readable = not_readable.load();
  if (progress != nullptr) progress->FilesDone(result.read, total);
  // Fewer files read than selected means the scan was cancelled.
  if (result.read < total) {
    result.outcome = OccupancyOutcome::kCancelled;
    return result;
  }

  std::vector<RecordingLevels> in_time;
  in_time.reserve(total);
  // Moves the recordings into time order; the listed-order vector is freed afterwards.
  for (std::size_t i : time_order) in_time.push_back(std::move(recordings[i]));
  recordings = {};
  ComputeOccupancy(request_, in_time, result);
  return result;
}

}  // namespace nolvar
