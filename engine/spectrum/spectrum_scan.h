// SpectrumScan: reads the measurement files of a data folder's time window
// into a SpectrumGrid, for a picture of level over time and frequency.
//
// The files are those a conversion of the same folder and time window would
// read, in the same order: the folder listed as the window lists it for a
// conversion ("*.xml;*.csv"), each entry taken or passed over by its name
// as a conversion does (StepOfName: the extension, then the time window; the
// first .csv entry past the end time ends the selection). Every data line of
// a selected file whose frequency lies in [low, high] goes into the grid,
// under the reader's own rules (MeasFileReader::VisitRange): a line that
// would end a conversion's reading of the file ends it here too.
//
// A recording's time is the time stamp of its name, not its write-time
// line: the stamp is what the time window selects by, it is known before a
// file is read, so the time axis stands before the first file is opened
// and the picture can be drawn as the files are read, and every selected
// file has one (the write-time line is optional, and its six fields are
// free text). A selected file whose stamp is no calendar date (month 13, a
// name such as "2011.07.08.csv", whose stamp reads as 2011) has no place on
// the time axis: it is not read, and the result counts it and names the
// first one, so that the front end can say so.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/mutex.h"
#include "engine/reader_pool.h"
#include "engine/spectrum/spectrum_grid.h"

namespace nolvar {

struct SpectrumRequest {
  std::filesystem::path data_folder;
  std::string start_text;  // YYYYMMDDhhmmss, read as a conversion reads it
  std::string end_text;
  std::int32_t low_khz = 0;  // the frequency range, both ends included
  std::int32_t high_khz = 0;
  int max_time_bins = 2000;  // cut to [1, kMaxSpectrumBins]
  int max_freq_bins = 1000;  // cut to [1, kMaxSpectrumBins]
  // Files read at once, as a conversion reads them (engine/read_ahead.h):
  // `jobs` readers while the storage keeps up, more while it makes them
  // wait, or `io_depth` from the start. The grid never depends on it.
  ReadParallelism parallel;
};

inline constexpr int kMaxSpectrumBins = 4096;

enum class SpectrumOutcome {
  kDone,            // every selected file was read
  kCancelled,       // Cancel() stopped the scan; the grid holds what was read
  kReversedTimes,   // the end time is before the start time; nothing read
  kReversedFreqs,   // low_khz > high_khz; nothing read
  kFolderNotListed  // the data folder could not be listed (error says why)
};

struct SpectrumResult {
  SpectrumOutcome outcome = SpectrumOutcome::kDone;
  std::error_code error;     // kFolderNotListed: the system's reason
  std::size_t listed = 0;    // entries of the listing
  std::size_t selected = 0;  // entries a conversion would read
  std::size_t undated = 0;   // of those, names whose stamp is no date: not read
  std::filesystem::path first_undated;
  std::size_t read = 0;          // files read (all but the undated, unless cancelled)
  std::size_t with_values = 0;   // files that gave at least one value in range
  std::size_t not_readable = 0;  // files that could not be opened or read
  std::size_t readers = 0;       // the most files read at once
};

// How a scan reports its progress. Calls come from the scan's threads, one
// at a time, with `done` never decreasing: first (0, total) as soon as the
// selection is known and the grid's bins stand, then while files are read
// (not more often than about every 20 ms), last (done, total) where the
// scan ended. `total` is the number of files to read (selected, dated).
class SpectrumProgress {
 public:
  virtual ~SpectrumProgress() = default;
  virtual void FilesDone(std::size_t done, std::size_t total) = 0;
};

// One scan of one request. Run() works on the thread that calls it (a
// front end's worker thread) and on threads of its own, one per further
// reader; Cancel() and Snapshot() may be called from any thread at any
// time.
class SpectrumScan {
 public:
  // A file the scan reads: its name and the time bin of its recording.
  struct ScanFile {
    const std::filesystem::path* name;
    int bin;
  };

  // `storage_waited`, when given, stands in for the readers' own measure
  // of waiting for the storage (as in ReadAhead).
  explicit SpectrumScan(SpectrumRequest request, WaitVerdict storage_waited = nullptr);
  // REQUIRES: Run() is not running.
  ~SpectrumScan();

  SpectrumScan(const SpectrumScan&) = delete;
  SpectrumScan& operator=(const SpectrumScan&) = delete;

  // Lists, selects and reads, and returns when every selected file is read
  // or the scan is cancelled. `progress` may be null. A file that cannot be
  // read is counted and passed over; a file that a line ends gives the
  // values before that line. An exception (no memory) reaches the caller
  // after the scan's threads have stopped.
  // REQUIRES: called once.
  SpectrumResult Run(SpectrumProgress* progress);

  // Makes Run() stop soon: no further file is started, and the file being
  // read is left within a line. May come before Run().
  void Cancel() { cancel_.store(true, std::memory_order_relaxed); }

  // Brings `into` up to the grid as it stands (empty before the bins
  // stand). With `since` 0, or when `into` has other bins, every row is
  // copied; else only the time bins that changed after the Snapshot that
  // returned `since` into this same `into`. Returns the value to pass as
  // `since` next time. `changed`, when given, receives the time bins copied
  // (all of them on a full copy). Never waits for a file to be read.
  std::uint64_t Snapshot(SpectrumGrid& into, std::uint64_t since = 0,
                         std::vector<int>* changed = nullptr) const NOLVAR_EXCLUDES(mu_);

 private:
  // The selection of a conversion among `names`, each with its time in
  // seconds; counts the selected and undated files into `result`.
  std::vector<std::pair<const std::filesystem::path*, std::int64_t>> Select(
      const std::vector<std::filesystem::path>& names, SpectrumResult& result) const;
  // Lays the time bins over the recordings and sets up the grid; returns
  // the files in listed order with their bins.
  std::vector<ScanFile> Plan(
      const std::vector<std::pair<const std::filesystem::path*, std::int64_t>>& dated)
      NOLVAR_EXCLUDES(mu_);
  // Reads `files` on the reading pool into the grid, counting into `result`.
  void Read(const std::vector<ScanFile>& files, SpectrumProgress* progress, SpectrumResult& result);

  // Merges `row` into time bin t, under the lock.
  void MergeRow(int t, std::span<const double> row) NOLVAR_EXCLUDES(mu_);

  const SpectrumRequest request_;
  const WaitVerdict storage_waited_;
  std::atomic<bool> cancel_{false};

  mutable Mutex mu_;
  SpectrumGrid grid_ NOLVAR_GUARDED_BY(mu_);
  std::uint64_t version_ NOLVAR_GUARDED_BY(mu_) = 0;  // counts merges
  std::vector<std::uint64_t> row_version_
      NOLVAR_GUARDED_BY(mu_);  // version of each bin's last merge
};

}  // namespace nolvar
