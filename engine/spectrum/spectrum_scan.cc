#include "engine/spectrum/spectrum_scan.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <system_error>

#include "engine/format/civil_date.h"
#include "engine/format/file_names.h"
#include "engine/format/meas_reader.h"
#include "engine/format/numbers.h"
#include "engine/platform/folder_listing.h"
#include "engine/platform/path_text.h"
#include "engine/reader_pool.h"

namespace nolvar {
namespace {

constexpr std::chrono::milliseconds kProgressEvery(20);
// The most files a thread reads into its row before it merges the row, so
// that the threads share a bin that holds many files.
constexpr std::size_t kRunLength = 16;

// A reading thread's reader, and the row of the file at hand.
class RowReader : public RangeVisitor {
 public:
  RowReader(std::int32_t low, std::int32_t high, int freq_bins)
      : row_({0.0}, {1.0}, low, high, freq_bins) {}

  void Line(std::int32_t f, double value) override { row_.Add(0, f, value); }

  MeasFileReader file;
  std::filesystem::path::string_type path;
  SpectrumGrid& row() { return row_; }

 private:
  SpectrumGrid row_;  // one time bin
};

}  // namespace

SpectrumScan::SpectrumScan(SpectrumRequest request, WaitVerdict storage_waited)
    : request_(std::move(request)), storage_waited_(std::move(storage_waited)) {}

SpectrumScan::~SpectrumScan() = default;

SpectrumResult SpectrumScan::Run(SpectrumProgress* progress) {
  SpectrumResult result;
  if (ParseLeadingNumber(request_.end_text) < ParseLeadingNumber(request_.start_text)) {
    result.outcome = SpectrumOutcome::kReversedTimes;
    return result;
  }
  if (request_.low_khz > request_.high_khz) {
    result.outcome = SpectrumOutcome::kReversedFreqs;
    return result;
  }
  std::error_code ec;
  const std::vector<std::filesystem::path> names =
      ListDataFolder(request_.data_folder, ListPattern::kXmlAndCsv, ec);
  if (ec) {
    result.outcome = SpectrumOutcome::kFolderNotListed;
    result.error = ec;
    return result;
  }
  result.listed = names.size();
  Read(Plan(Select(names, result)), progress, result);
  return result;
}

std::vector<std::pair<const std::filesystem::path*, std::int64_t>> SpectrumScan::Select(
    const std::vector<std::filesystem::path>& names, SpectrumResult& result) const {
  const double start = ParseLeadingNumber(request_.start_text);
  const double end = ParseLeadingNumber(request_.end_text);
  std::vector<std::pair<const std::filesystem::path*, std::int64_t>> dated;
  std::string scratch;
  for (const std::filesystem::path& name : names) {
    const NameStep step = StepOfName(name, start, end, scratch);
    if (step == NameStep::kStop) break;
    if (step != NameStep::kRead) continue;
    ++result.selected;
    if (std::optional<std::int64_t> seconds = StampSeconds(NameStamp(name))) {
      dated.emplace_back(&name, *seconds);
    } else if (result.undated++ == 0) {
      result.first_undated = name;
    }
  }
  return dated;
}

std::vector<SpectrumScan::ScanFile> SpectrumScan::Plan(
    const std::vector<std::pair<const std::filesystem::path*, std::int64_t>>& dated) {
  // The time bins are laid out over the recordings in time order; the
  // files are read in listed order.
  std::vector<std::int64_t> times;
  times.reserve(dated.size());
  for (const auto& file : dated) times.push_back(file.second);
  std::sort(times.begin(), times.end());
  TimeBins bins = PlanTimeBins(times, std::clamp(request_.max_time_bins, 1, kMaxSpectrumBins));
  std::vector<ScanFile> files;
  files.reserve(dated.size());
  for (const auto& [name, seconds] : dated) {
    auto k = std::lower_bound(times.begin(), times.end(), seconds) - times.begin();
    files.push_back({name, bins.bin_of[static_cast<std::size_t>(k)]});
  }
  MutexLock lock(mu_);
  grid_ = SpectrumGrid(std::move(bins.start), std::move(bins.end), request_.low_khz,
                       request_.high_khz, std::clamp(request_.max_freq_bins, 1, kMaxSpectrumBins));
  row_version_.assign(static_cast<std::size_t>(grid_.time_bins()), 0);
  version_ = 1;
  return files;
}

void SpectrumScan::Read(const std::vector<ScanFile>& files, SpectrumProgress* progress,
                        SpectrumResult& result) {
  const std::int32_t low = request_.low_khz, high = request_.high_khz;
  const int freq_bins = std::clamp(request_.max_freq_bins, 1, kMaxSpectrumBins);
  const std::size_t total = files.size();
  if (progress != nullptr) progress->FilesDone(0, total);

  const std::filesystem::path::string_type prefix = FolderPrefix(request_.data_folder);
  std::atomic<std::size_t> next_run{0}, done{0}, with_values{0}, not_readable{0};
  Mutex progress_mu;
  std::size_t reported = 0;
  using Clock = std::chrono::steady_clock;
  std::atomic<Clock::rep> report_after{(Clock::now() + kProgressEvery).time_since_epoch().count()};
  Mutex failure_mu;
  std::exception_ptr failure;

  auto report = [&](std::size_t now_done) {
    const Clock::rep now = Clock::now().time_since_epoch().count();
    if (now < report_after.load(std::memory_order_relaxed)) return;
    MutexLock lock(progress_mu);
    if (now < report_after.load(std::memory_order_relaxed) || now_done <= reported) return;
    report_after.store((Clock::now() + kProgressEvery).time_since_epoch().count(),
                       std::memory_order_relaxed);
    reported = now_done;
    progress->FilesDone(now_done, total);
  };

  // The files go to the readers in runs of consecutive files of one time
  // bin, so that a reader merges its row once per run rather than once per
  // file, and two readers seldom wait for each other at the grid.
  std::vector<std::size_t> runs;  // the first file of each run, then total
  for (std::size_t i = 0; i < total; ++i) {
    if (i == 0 || files[i].bin != files[i - 1].bin || i - runs.back() == kRunLength) {
      runs.push_back(i);
    }
  }
  runs.push_back(total);

  // The readers: as many as the request's parallelism starts with, and
  // one more whenever a reader finds itself waiting for the storage, up to
  // its ceiling (the policy of a conversion's reading).
  std::function<void()> work;
  ReaderPool pool(CountReaders(request_.parallel, runs.size() - 1), [&] { work(); });
  const bool grows = pool.counts().grows;
  work = [&] {
    try {
      RowReader reader(low, high, freq_bins);
      GrowthWatch watch(storage_waited_);
      bool stopped = false;
      while (!stopped && !cancel_.load(std::memory_order_relaxed)) {
        const std::size_t run = next_run.fetch_add(1, std::memory_order_relaxed);
        if (run + 1 >= runs.size()) break;
        bool values = false;
        if (grows) watch.Begin();
        for (std::size_t i = runs[run]; i < runs[run + 1] && !stopped; ++i) {
          reader.path.assign(prefix).append(files[i].name->native());
          const RangeReading reading =
              reader.file.VisitRange(reader.path.c_str(), low, high, reader, &cancel_);
          values = values || reading.lines > 0;
          stopped = reading.stopped;
          if (stopped) break;
          if (reading.lines > 0) with_values.fetch_add(1, std::memory_order_relaxed);
          if (reading.end == ReadEnd::kNotOpened || reading.end == ReadEnd::kNotRegular ||
              reading.end == ReadEnd::kReadError) {
            not_readable.fetch_add(1, std::memory_order_relaxed);
          }
          const std::size_t now_done = done.fetch_add(1, std::memory_order_relaxed) + 1;
          if (progress != nullptr) report(now_done);
        }
        if (values) {
          MergeRow(files[runs[run]].bin, reader.row().Row(0));
          reader.row().Clear();
        }
        // A reader added while reading only while files are left to read.
        if (grows && !stopped && watch.Waited(runs[run + 1] - runs[run]) && !cancel_.load() &&
            next_run.load(std::memory_order_relaxed) + 1 < runs.size()) {
          pool.Grow();
        }
      }
    } catch (...) {
      MutexLock lock(failure_mu);
      if (!failure) failure = std::current_exception();
      cancel_.store(true, std::memory_order_relaxed);
    }
  };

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
  if (result.read < total) result.outcome = SpectrumOutcome::kCancelled;
  if (progress != nullptr) progress->FilesDone(result.read, total);
}

void SpectrumScan::MergeRow(int t, std::span<const double> row) {
  MutexLock lock(mu_);
  grid_.MergeRow(t, row);
  row_version_[static_cast<std::size_t>(t)] = ++version_;
}

std::uint64_t SpectrumScan::Snapshot(SpectrumGrid& into, std::uint64_t since,
                                     std::vector<int>* changed) const {
  if (changed != nullptr) changed->clear();
  // A full copy starts from an empty grid of the same bins, made without the
  // lock, so that the readers never wait while its memory is taken; then
  // only the bins that hold values are copied.
  bool full = since == 0;
  std::vector<double> start, end;
  std::int32_t low = 0, high = 0;
  int freq_bins = 0;
  {
    MutexLock lock(mu_);
    full = full || !into.SameBins(grid_);
    if (full && grid_.freq_bins() == 0) {  // the bins do not stand yet
      into = SpectrumGrid();
      return version_;
    }
    if (full) {
      for (int t = 0; t < grid_.time_bins(); ++t) {
        start.push_back(grid_.TimeStart(t));
        end.push_back(grid_.TimeEnd(t));
      }
      low = grid_.low();
      high = grid_.high();
      freq_bins = grid_.freq_bins();
    }
  }
  if (full) {
    into = SpectrumGrid(std::move(start), std::move(end), low, high, freq_bins);
    since = 0;
  }
  MutexLock lock(mu_);
  for (int t = 0; t < grid_.time_bins(); ++t) {
    if (row_version_[static_cast<std::size_t>(t)] <= since) continue;
    into.CopyRow(t, grid_);
    if (changed != nullptr && !full) changed->push_back(t);
  }
  if (changed != nullptr && full) {
    for (int t = 0; t < grid_.time_bins(); ++t) changed->push_back(t);
  }
  return version_;
}

}  // namespace nolvar
