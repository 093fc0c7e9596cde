// Occupancy: how busy a band is, per frequency (or channel) and interval of
// time, per recording, and where levels went over a limit; the figures of
// spectrum monitoring (ITU-R SM.1880: a sample is occupied when its level
// is at or above a threshold).
//
// Levels are compared after rounding to 0.01 dB (CentiLevel), so that any
// threshold gives exact counts at the resolution of the data; maxima,
// minima and power figures use the exact values the files give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/read_parallelism.h"

namespace nolvar {

// When a sample is occupied.
struct OccupancyThreshold {
  // false: at or above `centi` hundredths of a dBm. true: at or above the
  // recording's noise floor plus `centi` hundredths of a dB (the margin);
  // for a channel of N kHz, at or above the floor plus 10 log10(N) (the
  // band power of N bins at the floor, rounded to 0.01 dB) plus the margin.
  bool automatic = true;
  std::int32_t centi = 600;
};

// The noise floor of a recording: the level (rounded to 0.01 dB) at this
// percentile, nearest rank, of its levels in the range. A low percentile
// stays on the noise while up to 90 % of the band is occupied.
inline constexpr int kNoiseFloorPercentile = 10;

// The integration intervals, on the clock of the file names' time stamps,
// aligned to multiples of their length from 00:00; kAll is one interval
// that starts at the first recording.
enum class OccupancyInterval { k15Minutes, kHour, kDay, kAll };

// Seconds of an interval; 0 for kAll.
std::int64_t IntervalSeconds(OccupancyInterval interval);

// Channels of `width` kHz: channel k covers [start + k width, start + (k+1)
// width). A channel has a sample in a recording only where every one of its
// frequencies lies in the range and has a level there.
struct ChannelPlan {
  std::int32_t start = 0;
  std::int32_t width = 1;  // >= 1
  std::int32_t count = 1;  // >= 1
};

struct OccupancyRequest {
  std::filesystem::path data_folder;
  // The folder's listing as ListDataFolder gives it, when the caller has
  // it; else the scan lists the folder.
  std::optional<std::vector<std::filesystem::path>> names;
  std::string start_text;  // YYYYMMDDhhmmss, read as a conversion reads it
  std::string end_text;
  std::int32_t low_khz = 0;  // the range, both ends included
  std::int32_t high_khz = 0;
  OccupancyThreshold threshold;
  OccupancyInterval interval = OccupancyInterval::kHour;
  std::optional<ChannelPlan> channels;
  std::optional<std::int32_t> limit_centi;  // exceedances at or above it, dBm x 100
  ReadParallelism parallel;
  // The most rows of interval x frequency (or channel), checked before any
  // file is read.
  std::uint64_t max_rows = 50'000'000;
};

enum class OccupancyOutcome {
  kDone,             // every selected file was read
  kCancelled,        // Cancel() stopped the scan; no figures
  kReversedTimes,    // the end time is before the start time; nothing read
  kReversedFreqs,    // low_khz > high_khz; nothing read
  kFolderNotListed,  // the data folder could not be listed (error says why)
  kTooManyRows,      // more than max_rows rows (`rows` says how many); nothing read
};

// The figures of one frequency (or channel) in one interval.
struct OccupancyCell {
  std::uint32_t samples = 0;   // recordings with a level there
  std::uint32_t occupied = 0;  // of those, at or above the threshold
  double max = 0, min = 0;     // exact levels; meaningless without samples
  double mean = 0;             // 10 log10 of the mean of 10^(L/10)
};

// The figures of one recording over the whole range.
struct RecordingFigures {
  std::int64_t seconds = 0;  // the time stamp of its name, seconds as UTC
  std::filesystem::path name;
  std::uint32_t levels = 0;  // frequencies with a level; 0: the rest is meaningless
  std::uint32_t occupied = 0;
  std::int32_t floor_centi = 0;      // the noise floor, always estimated
  std::int32_t threshold_centi = 0;  // the threshold of its frequencies
  double band_power = 0;             // 10 log10 of the sum of 10^(L/10)
  double peak = 0;                   // the highest level, exact
  std::int32_t peak_khz = 0;         // its frequency, the lowest of equal peaks
};

// A run of consecutive recordings (in time order) in which one frequency
// or channel stayed at or above the limit.
struct Exceedance {
  std::size_t column = 0;  // the frequency or channel, an index of columns
  std::size_t first = 0;   // the first and last recording, indexes of recordings
  std::size_t last = 0;
  std::size_t peak_at = 0;  // the recording of the peak, the first of equal peaks
  double peak = 0;          // the highest level (band power for a channel), exact
};

// Counts of occupied samples for one threshold.
struct OccupancyCounts {
  std::vector<std::uint32_t> occupied;         // per cell, as cells are laid out
  std::vector<std::uint32_t> column_occupied;  // per column, over every interval
  std::vector<std::uint32_t> column_samples;
};

struct OccupancyResult {
  OccupancyOutcome outcome = OccupancyOutcome::kDone;
  std::error_code error;     // kFolderNotListed: the system's reason
  std::uint64_t rows = 0;    // intervals x columns
  std::size_t listed = 0;    // entries of the listing
  std::size_t selected = 0;  // entries a conversion would read
  std::size_t undated = 0;   // of those, names whose stamp is no date: not read
  std::filesystem::path first_undated;
  std::size_t read = 0;          // files read
  std::size_t with_values = 0;   // files that gave at least one level in range
  std::size_t not_readable = 0;  // files that could not be opened or read
  std::size_t readers = 0;       // the most files read at once

  // The columns: every kHz of the range, or the channels' lower edges.
  bool channels = false;
  std::vector<std::int32_t> column_khz;
  // For a channel plan in automatic mode: 10 log10(width) in hundredths.
  std::int32_t channel_offset_centi = 0;
  // The intervals' starts, seconds as UTC, ascending; the first holds the
  // first recording, the last the last; none without recordings.
  std::vector<std::int64_t> interval_start;
  // Interval-major: cell (i, c) is cells[i * column_khz.size() + c].
  std::vector<OccupancyCell> cells;
  std::vector<RecordingFigures> recordings;  // in time order, then listed order
  std::vector<Exceedance> exceedances;       // by first recording, then column

  // The counts for another threshold in the method of the request (a level
  // in dBm x 100, or the margin in dB x 100 in automatic mode), exact,
  // without reading the files again.
  OccupancyCounts Recompute(std::int32_t threshold_centi) const;

  // Per cell (as cells), the keys of its samples, ascending: the rounded
  // level (band power for a channel), less the recording's floor (and the
  // channel offset) in automatic mode. A sample is occupied when its key
  // is at or above the threshold of the request's method.
  std::vector<std::uint64_t> key_offsets;  // cells + 1 entries
  std::vector<std::int32_t> keys;
};

}  // namespace nolvar
