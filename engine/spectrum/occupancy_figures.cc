/*
 * Turns per-recording level lists into an occupancy result. PlanOccupancyLayout fixes the columns,
 * either each kHz or each channel's lower edge, and the time intervals. ComputeOccupancy then
 * fills per-recording figures, per-cell statistics, sorted keys and exceedance runs. SampleWalk is
 * the one path by which every pass sees a recording's samples, so cells, keys and runs agree on
 * the column each sample falls in. ComputeOccupancy needs the layout to be planned for the same
 * request and stamps, and needs recordings in time order so each interval's recordings sit
 * together.
 */
#include "engine/spectrum/occupancy_figures.h"

#include <algorithm>
#include <cmath>

#include "engine/spectrum/centi_level.h"

namespace nolvar {
namespace {

// Division rounding toward negative infinity for a positive divisor: -7 / 3 gives -3 where plain
// division gives -2, so stamps before the epoch still land in the interval that starts at or
// before them.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// The interval of a recording at `seconds`, an index of interval_start.
std::size_t IntervalOf(const OccupancyResult& result, std::int64_t length, std::int64_t seconds) {
  // A zero length means a single interval holding every recording.
  if (length == 0) return 0;
  // Rounds the stamp down to its interval start and counts whole lengths from the first start:
  // with length 3600 and interval_start[0] at 3600, a stamp of 9000 floors to 7200 and gives index
  // 1.
  return static_cast<std::size_t>((FloorDiv(seconds, length) * length - result.interval_start[0]) /
                                  length);
}

// The figures of a recording over the whole range.
RecordingFigures FiguresOf(const OccupancyRequest& request, const RecordingLevels& recording,
                           std::vector<std::int32_t>& scratch) {
  RecordingFigures figures;
  figures.seconds = recording.seconds;
  figures.name = recording.name;
  const std::size_t n = recording.levels.size();
  figures.levels = static_cast<std::uint32_t>(n);
  // A recording without levels keeps zero figures, and the tables print empty fields for it.
  if (n == 0) return figures;
  // scratch is reused across recordings so its storage is allocated once; nth_element reorders
  // only this copy, never the levels themselves.
  scratch.clear();
  for (double level : recording.levels) scratch.push_back(CentiLevel(level));
  // Nearest rank: the smallest level with at least the percentile's share
  // of the levels at or below it.
  const std::size_t rank = (n * kNoiseFloorPercentile + 99) / 100;
  // With n = 25 and a percentile of 10, rank is (250 + 99) / 100 = 3, and nth_element puts the
  // third smallest CentiLevel value at index 2 without sorting the rest.
  std::nth_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(rank - 1),
                   scratch.end());
  figures.floor_centi = scratch[rank - 1];
  // In automatic mode threshold.centi is an offset above this recording's floor; otherwise it is
  // an absolute level in hundredths.
  figures.threshold_centi = request.threshold.automatic
                                ? figures.floor_centi + request.threshold.centi
                                : request.threshold.centi;
  std::size_t peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Occupancy compares the rounded CentiLevel values, so a level counts once its hundredths
    // reach the threshold.
    if (CentiLevel(recording.levels[i]) >= figures.threshold_centi) ++figures.occupied;
    // The strict comparison keeps the first maximum, so of equal peaks the lowest frequency wins.
    if (recording.levels[i] > recording.levels[peak]) peak = i;
  }
  figures.peak = recording.levels[peak];
  figures.peak_khz = recording.khz[peak];
  // PowerSumLevel gets all of the recording's levels, with the peak passed as its reference.
  figures.band_power = PowerSumLevel(recording.levels, figures.peak);
  return figures;
}

// Hands `visit` (column, exact level, key, rounded level) for every sample
// of a recording: its levels, or the band power of every channel it fills.
class SampleWalk {
 public:
  // Holds references, so request and result must outlive the walk; the result is read only for
  // channel_offset_centi.
  SampleWalk(const OccupancyRequest& request, const OccupancyResult& result)
      : request_(request), result_(result) {}

  template <typename Visit>
  void Walk(const RecordingLevels& recording, const RecordingFigures& figures, Visit&& visit) {
    const bool automatic = request_.threshold.automatic;
    const std::size_t n = recording.khz.size();
    if (!request_.channels) {
      for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t centi = CentiLevel(recording.levels[i]);
        // Per-kHz columns count from low_khz, matching the columns PlanOccupancyLayout lays out
        // from low_khz to high_khz.
        visit(static_cast<std::size_t>(recording.khz[i] - request_.low_khz), recording.levels[i],
              automatic ? centi - figures.floor_centi : centi, centi);
      }
      return;
    }
    const ChannelPlan& plan = *request_.channels;
    for (std::size_t i = 0; i < n; ++i) {
      // A channel starts at its lower edge and is whole when its last
      // frequency lies in the range and the levels run on without a gap.
      const std::int64_t offset = std::int64_t{recording.khz[i]} - plan.start;
      // Only a frequency on a channel's lower edge starts one: with start 100 and width 5, 110
      // gives offset 10 and channel 2, while 112 is skipped.
      if (offset < 0 || offset % plan.width != 0) continue;
      const std::int64_t k = offset / plan.width;
      const std::size_t last = i + static_cast<std::size_t>(plan.width) - 1;
      // Because khz ascends, an entry width - 1 places on that holds exactly the edge plus width -
      // 1 proves the band has no gap. For 110 with width 5, the entry four places on must be 114,
      // and 114 must not pass high_khz. A channel past count, cut off at the end of the list or
      // holding a gap gets no sample.
      if (k >= plan.count || last >= n ||
          std::int64_t{recording.khz[last]} != std::int64_t{recording.khz[i]} + plan.width - 1 ||
          recording.khz[last] > request_.high_khz) {
        continue;
      }
      const std::span<const double> band(recording.levels.data() + i,
                                         static_cast<std::size_t>(plan.width));
      // The band's own maximum serves as PowerSumLevel's reference, as the peak does for the
      // recording's band power.
      const double power = PowerSumLevel(band, *std::max_element(band.begin(), band.end()));
      const std::int32_t centi = CentiLevel(power);
      // In automatic mode the key also subtracts channel_offset_centi, so it is measured from the
      // floor raised by 10·log10(width); with width 25 that is 1398 hundredths more.
      visit(static_cast<std::size_t>(k), power,
            automatic ? centi - figures.floor_centi - result_.channel_offset_centi : centi, centi);
    }
  }

 private:
  const OccupancyRequest& request_;
  const OccupancyResult& result_;
};

// Collects the runs at or above the limit, recording by recording.
class ExceedanceRuns {
 public:
  // One open slot per column; the limit is in hundredths and is compared with the CentiLevel
  // values.
  ExceedanceRuns(std::size_t columns, std::int32_t limit) : open_(columns), limit_(limit) {}

  // r is the recording index in time order, and each column must see ascending r. A run extends
  // only when it last held recording r - 1, so a recording that gives no sample for the column
  // splits the run at the next sample.
  void Sample(std::size_t r, std::size_t column, double level, std::int32_t centi) {
    Open& run = open_[column];
    if (centi < limit_) {
      Close(run);
      return;
    }
    if (run.open && run.run.last + 1 == r) {
      run.run.last = r;
      // A later equal level keeps the earlier peak time.
      if (level > run.run.peak) run.run.peak = level, run.run.peak_at = r;
      return;
    }
    Close(run);
    run.open = true;
    // The new run starts and ends at r, with this sample as its peak.
    run.run = {column, r, r, r, level};
  }

  // The runs by first recording, then column.
  std::vector<Exceedance> Finish() {
    // Runs still open after the last recording end there.
    for (Open& run : open_) Close(run);
    std::sort(runs_.begin(), runs_.end(), [](const Exceedance& a, const Exceedance& b) {
      // No two runs share both first recording and column, so this order is fully fixed even
      // though std::sort is not stable.
      return a.first != b.first ? a.first < b.first : a.column < b.column;
    });
    return std::move(runs_);
  }

 private:
  struct Open {
    bool open = false;
    Exceedance run;
  };
  // Moves a finished run to runs_; closing a slot that is not open does nothing, so every sample
  // under the limit can call it.
  void Close(Open& run) {
    if (!run.open) return;
    runs_.push_back(run.run);
    run.open = false;
  }

  std::vector<Open> open_;
  const std::int32_t limit_;
  std::vector<Exceedance> runs_;
};

}  // namespace

// Intervals run from the interval start at or before the first stamp up to the last stamp: stamps
// 5400 to 9000 with length 3600 give starts 3600 and 7200. seconds must be ascending, since only
// its front and back are read. rows is intervals times columns, and it is zero when there are no
// stamps.
void PlanOccupancyLayout(const OccupancyRequest& request, std::span<const std::int64_t> seconds,
                         OccupancyResult& result) {
  result.column_khz.clear();
  result.channels = request.channels.has_value();
  if (request.channels) {
    const ChannelPlan& plan = *request.channels;
    for (std::int32_t k = 0; k < plan.count; ++k) {
      result.column_khz.push_back(
          static_cast<std::int32_t>(plan.start + std::int64_t{k} * plan.width));
    }
    // Rounding 1000·log10(width) gives 10·log10(width) dB in hundredths, so width 25 gives 1398;
    // the value is set only when there are channels.
    result.channel_offset_centi =
        static_cast<std::int32_t>(std::round(1000.0 * std::log10(static_cast<double>(plan.width))));
  } else {
    for (std::int64_t f = request.low_khz; f <= request.high_khz; ++f) {
      result.column_khz.push_back(static_cast<std::int32_t>(f));
    }
  }
  result.interval_start.clear();
  if (!seconds.empty()) {
    const std::int64_t length = IntervalSeconds(request.interval);
    if (length == 0) {
      result.interval_start.push_back(seconds.front());
    } else {
      for (std::int64_t t = FloorDiv(seconds.front(), length) * length; t <= seconds.back();
           t += length) {
        result.interval_start.push_back(t);
      }
    }
  }
  result.rows = std::uint64_t{result.interval_start.size()} * result.column_khz.size();
}

void ComputeOccupancy(const OccupancyRequest& request, std::span<const RecordingLevels> recordings,
                      OccupancyResult& result) {
  const std::size_t columns = result.column_khz.size();
  const std::int64_t length = IntervalSeconds(request.interval);
  std::vector<std::int32_t> scratch;
  result.recordings.clear();
  for (const RecordingLevels& recording : recordings) {
    result.recordings.push_back(FiguresOf(request, recording, scratch));
  }

  // Each interval's recordings are consecutive: its cells are made in two
  // passes over them, the second once the largest levels are known.
  result.cells.assign(result.rows, OccupancyCell{});
  result.key_offsets.assign(result.rows + 1, 0);
  std::vector<double> power_sum(columns);
  SampleWalk walk(request, result);
  // Collects the run of recordings that share one interval; time order makes every interval's
  // recordings a single such run.
  for (std::size_t first = 0; first < recordings.size();) {
    const std::size_t interval = IntervalOf(result, length, recordings[first].seconds);
    std::size_t end = first;
    while (end < recordings.size() &&
           IntervalOf(result, length, recordings[end].seconds) == interval) {
      ++end;
    }
    OccupancyCell* cells = result.cells.data() + interval * columns;
    for (std::size_t r = first; r < end; ++r) {
      walk.Walk(recordings[r], result.recordings[r],
                [&](std::size_t c, double level, std::int32_t, std::int32_t) {
                  OccupancyCell& cell = cells[c];
                  // The first sample sets both bounds, so cells need no sentinel values.
                  if (cell.samples++ == 0) cell.max = cell.min = level;
                  cell.max = std::max(cell.max, level);
                  cell.min = std::min(cell.min, level);
                });
    }
    std::fill(power_sum.begin(), power_sum.end(), 0.0);
    for (std::size_t r = first; r < end; ++r) {
      walk.Walk(recordings[r], result.recordings[r],
                [&](std::size_t c, double level, std::int32_t, std::int32_t) {
                  // Each power is taken relative to the cell's maximum, so every term is at most 1
                  // however large the levels are.
                  power_sum[c] += std::pow(10.0, (level - cells[c].max) / 10.0);
                });
    }
    for (std::size_t c = 0; c < columns; ++c) {
      OccupancyCell& cell = cells[c];
      if (cell.samples == 0) continue;
      // Turns the mean of the powers back into dB: levels -50 and -60 give max -50 and sum 1 + 0.1
      // = 1.1, so the mean is -50 + 10·log10(0.55) ≈ -52.60.
      cell.mean = cell.max + 10.0 * std::log10(power_sum[c] / cell.samples);
      // Each count is stored one slot ahead, so the prefix sum below turns the counts into start
      // offsets.
      result.key_offsets[interval * columns + c + 1] = cell.samples;
    }
    first = end;
  }

  // The keys, cell by cell; then the exceedances, recording by recording.
  for (std::size_t cell = 0; cell < result.rows; ++cell) {
    // Prefix sum: counts 3, 0, 2 become offsets 0, 3, 3, 5, and the last one is the total number
    // of keys.
    result.key_offsets[cell + 1] += result.key_offsets[cell];
  }
  result.keys.assign(result.key_offsets.back(), 0);
  // fill holds each cell's next free key slot, starting at that cell's offset.
  std::vector<std::uint64_t> fill(result.key_offsets.begin(), result.key_offsets.end() - 1);
  std::optional<ExceedanceRuns> runs;
  if (request.limit_centi) runs.emplace(columns, *request.limit_centi);
  for (std::size_t r = 0; r < recordings.size(); ++r) {
    const std::size_t base = IntervalOf(result, length, recordings[r].seconds) * columns;
    walk.Walk(recordings[r], result.recordings[r],
              [&](std::size_t c, double level, std::int32_t key, std::int32_t centi) {
                // Within a cell the keys are written in recording order, and they are sorted
                // below.
                result.keys[fill[base + c]++] = key;
                if (runs) runs->Sample(r, c, level, centi);
              });
  }
  // Each cell's slice of keys ends up in ascending order.
  for (std::size_t cell = 0; cell < result.rows; ++cell) {
    std::sort(result.keys.begin() + static_cast<std::ptrdiff_t>(result.key_offsets[cell]),
              result.keys.begin() + static_cast<std::ptrdiff_t>(result.key_offsets[cell + 1]));
  }
  if (runs) result.exceedances = runs->Finish();
  // The occupied count of every cell comes from Recompute with the request's threshold, not from
  // the walks.
  const OccupancyCounts counts = result.Recompute(request.threshold.centi);
  for (std::size_t cell = 0; cell < result.rows; ++cell) {
    result.cells[cell].occupied = counts.occupied[cell];
  }
}

}  // namespace nolvar
