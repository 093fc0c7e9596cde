/*
 * Tests the occupancy scan end to end. Each test writes measurement files into a temporary folder,
 * runs OccupancyScan over a 4 to 6 kHz request by default, and checks cells, recordings,
 * exceedances and the outcome. Lines and Scan build the inputs, and Cell finds a cell in the flat
 * cells array. The hand-made table runs every case with one job and with three, so results must
 * not depend on the parallel split. Other tests check that Recompute matches a fresh scan, that
 * oversized or reversed requests are refused, and that undated file names are counted but not
 * read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/spectrum/centi_level.h"
#include "engine/spectrum/occupancy.h"
#include "engine/spectrum/occupancy_scan.h"
#include "engine/spectrum/occupancy_tables.h"
#include "tests/support/meas_files.h"
#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::Meas;
using testing::TempFolder;

// "f,level,0" lines.
std::string Lines(const std::vector<std::pair<int, std::string>>& lines) {
  std::string text;
  // Levels are passed as text, so malformed or over-precise levels can be written as they are.
  for (const auto& [f, level] : lines) text += std::to_string(f) + "," + level + ",0\r\n";
  return text;
}

struct File {
  std::string name;
  std::string data;  // the data lines
};

OccupancyResult Scan(const TempFolder& dir, const std::vector<File>& files,
                     const std::function<void(OccupancyRequest&)>& setup, unsigned jobs = 1) {
  // Every file gets the same header, so the file name is the only time that differs between
  // recordings.
  for (const File& file : files) dir.Write(file.name, Meas("2011,7,8,10,0,0", file.data));
  OccupancyRequest request;
  request.data_folder = dir.path();
  request.start_text = "20110101000000";
  // The wide time range takes in every name, and 4 to 6 kHz gives three frequency columns.
  request.end_text = "21001231235959";
  request.low_khz = 4;
  request.high_khz = 6;
  request.parallel.jobs = jobs;
  if (setup) setup(request);
  return OccupancyScan(request).Run(nullptr);
}

const OccupancyCell& Cell(const OccupancyResult& r, std::size_t interval, std::int32_t khz) {
  std::size_t c = 0;
  while (r.column_khz[c] != khz) ++c;
  // Cells are stored row by row, one row per interval with one entry per column. With three
  // columns, interval 1 and column 2 is index 5.
  return r.cells[interval * r.column_khz.size() + c];
}

TEST(CentiLevel, RoundsHalvesAwayFromZeroAndClampsTo16Bits) {
  // Levels are held in hundredths of a dB and clamped to ±32767, not -32768.
  EXPECT_EQ(CentiLevel(-60.0), -6000);
  EXPECT_EQ(CentiLevel(-60.004), -6000);
  EXPECT_EQ(CentiLevel(-60.006), -6001);
  EXPECT_EQ(CentiLevel(0.125), 13);    // exactly half: away from zero
  EXPECT_EQ(CentiLevel(-0.125), -13);  // (0.125 is exact in binary)
  EXPECT_EQ(CentiLevel(400.0), 32767);
  EXPECT_EQ(CentiLevel(-1e300), -32767);
}

// The hand-made cases: each a folder, a request and what must come of it.
struct Case {
  const char* name;
  std::vector<File> files;
  std::function<void(OccupancyRequest&)> setup;
  std::function<void(const OccupancyResult&)> check;
};

const Case kCases[] = {
    {"a level exactly at the threshold counts, after rounding to 0.01 dB",
     {{"20110708100000.csv", Lines({{5, "-60.00"}})},
      {"20110708100100.csv", Lines({{5, "-60.01"}})},
      {"20110708100200.csv", Lines({{5, "-59.99"}})},
      {"20110708100300.csv", Lines({{5, "-60.004"}})},
      {"20110708100400.csv", Lines({{5, "-60.006"}})}},
     [](OccupancyRequest& r) {
       // A fixed threshold of -60.00 dB. -60.004 rounds to -6000 and counts, while -60.006 rounds
       // to -6001 and does not, so 3 of 5 samples are occupied. Max and min keep the unrounded
       // levels.
       r.threshold = {false, -6000};
     },
     [](const OccupancyResult& r) {
       EXPECT_EQ(Cell(r, 0, 5).samples, 5u);
       EXPECT_EQ(Cell(r, 0, 5).occupied, 3u);
       EXPECT_EQ(Cell(r, 0, 5).max, -59.99);
       EXPECT_EQ(Cell(r, 0, 5).min, -60.01);
     }},
    {"an interval without recordings is listed, empty",
     {{"20110708101000.csv", Lines({{4, "-50"}})}, {"20110708121000.csv", Lines({{4, "-50"}})}},
     nullptr,
     [](const OccupancyResult& r) {
       // Files at 10:10 and 12:10 give three hourly rows. The 11:00 row has no samples but is
       // still present.
       ASSERT_EQ(r.interval_start.size(), 3u);
       EXPECT_EQ(StampText(r.interval_start[0]), "2011-07-08 10:00:00");
       EXPECT_EQ(StampText(r.interval_start[2]), "2011-07-08 12:00:00");
       EXPECT_EQ(Cell(r, 0, 4).samples, 1u);
       EXPECT_EQ(Cell(r, 1, 4).samples, 0u);
       EXPECT_EQ(Cell(r, 2, 4).samples, 1u);
     }},
    {"a line the conversion stops at ends the file's contribution there",
     {{"20110708100000.csv", "4,-50,0\r\n5,-51,0\r\n6,oops,0\r\n6,-52,0\r\n"},
      {"20110708100100.csv", Lines({{4, "-50"}, {5, "-50"}, {6, "-50"}})}},
     nullptr,
     [](const OccupancyResult& r) {
       // Reading the first file stops at "6,oops", so that file gives 4 and 5 kHz but nothing at
       // 6, including the later valid line.
       EXPECT_EQ(Cell(r, 0, 5).samples, 2u);
       EXPECT_EQ(Cell(r, 0, 6).samples, 1u);
       EXPECT_EQ(r.recordings[0].levels, 2u);
       EXPECT_EQ(r.with_values, 2u);
     }},
    {"a frequency missing from a file has no sample there and ends a run over the limit",
     {{"20110708100000.csv", Lines({{4, "-90"}, {5, "-40"}})},
      {"20110708100100.csv", Lines({{4, "-90"}})},
      {"20110708100200.csv", Lines({{4, "-90"}, {5, "-30"}, {6, "-30"}})},
      {"20110708100300.csv", Lines({{4, "-90"}, {5, "-30"}, {6, "-35"}})}},
     [](OccupancyRequest& r) { r.limit_centi = -5000; },
     [](const OccupancyResult& r) {
       EXPECT_EQ(Cell(r, 0, 4).samples, 4u);
       EXPECT_EQ(Cell(r, 0, 5).samples, 3u);
       ASSERT_EQ(r.exceedances.size(), 3u);
       // By first recording, then frequency; equal peaks: the first.
       EXPECT_EQ(r.exceedances[0].first, 0u);
       EXPECT_EQ(r.exceedances[0].last, 0u);
       EXPECT_EQ(r.column_khz[r.exceedances[1].column], 5);
       EXPECT_EQ(r.exceedances[1].first, 2u);
       EXPECT_EQ(r.exceedances[1].last, 3u);
       EXPECT_EQ(r.exceedances[1].peak_at, 2u);
       EXPECT_EQ(r.column_khz[r.exceedances[2].column], 6);
       EXPECT_EQ(r.exceedances[2].peak, -30.0);
     }},
    {"a channel straddling an edge of the range never has a sample",
     {{"20110708100000.csv", Lines({{3, "-60"}, {4, "-60"}, {5, "-60"}, {6, "-60"}, {7, "-60"}})}},
     [](OccupancyRequest& r) {
       r.low_khz = 4;
       r.high_khz = 7;
       // Only [5,6] lies inside 4 to 7 kHz. Its two -60 dB levels add in power to -60+10·log10 2,
       // about -56.99 dB, which rounds to -5699 and meets the threshold exactly.
       r.channels = ChannelPlan{3, 2, 3};  // [3,4] [5,6] [7,8]
       r.threshold = {false, -5699};
     },
     [](const OccupancyResult& r) {
       EXPECT_EQ(Cell(r, 0, 3).samples, 0u);
       EXPECT_EQ(Cell(r, 0, 7).samples, 0u);
       EXPECT_EQ(Cell(r, 0, 5).samples, 1u);
       EXPECT_NEAR(Cell(r, 0, 5).max, -60 + 10 * std::log10(2.0), 1e-12);
       EXPECT_EQ(Cell(r, 0, 5).occupied, 1u);  // -56.9897 rounds to the threshold
     }},
    {"the automatic threshold stays on the noise with half the band occupied",
     {{"20110708100000.csv",
       [] {
         std::string lines;
         for (int f = 10; f < 30; ++f) {
           // Ten frequencies at -100 dB and ten at -60 dB.
           lines += std::to_string(f) + "," + (f < 20 ? "-100" : "-60") + ",0\r\n";
         }
         return lines;
       }()}},
     [](OccupancyRequest& r) {
       r.low_khz = 10;
       r.high_khz = 29;
     },
     [](const OccupancyResult& r) {
       ASSERT_EQ(r.recordings.size(), 1u);
       // The floor is expected at -100.00 dB and the threshold at -94.00 dB, so the -60 dB half
       // does not pull the floor up.
       EXPECT_EQ(r.recordings[0].floor_centi, -10000);
       EXPECT_EQ(r.recordings[0].threshold_centi, -9400);
       EXPECT_EQ(r.recordings[0].occupied, 10u);
       EXPECT_EQ(Cell(r, 0, 19).occupied, 0u);
       EXPECT_EQ(Cell(r, 0, 20).occupied, 1u);
     }},
};

TEST(Occupancy, HandMadeCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The checks must hold for one job and for three.
    for (unsigned jobs : {1u, 3u}) {
      TempFolder dir;
      const OccupancyResult result = Scan(dir, c.files, c.setup, jobs);
      ASSERT_EQ(result.outcome, OccupancyOutcome::kDone);
      c.check(result);
    }
  }
}

// Files whose levels at 4..6 kHz vary over many recordings and two hours.
std::vector<File> VariedFiles() {
  std::vector<File> files;
  for (int i = 0; i < 40; ++i) {
    // Forty files four minutes apart span 10:00 to 12:36, so name 39 is "20110708123600.csv" and
    // there are three hourly intervals.
    const int minute = i * 4;
    char name[32];
    std::snprintf(name, sizeof name, "201107081%d%02d00.csv", minute / 60, minute % 60);
    std::vector<std::pair<int, std::string>> lines;
    for (int f = 4; f <= 6; ++f) {
      // When (i+f) is a multiple of 7, that frequency is left out of the file.
      if ((i + f) % 7 == 0) continue;  // missing here
      lines.emplace_back(
          f, std::to_string(-90 + (i * 37 + f * 11) % 45) + "." + std::to_string(10 + i % 90));
    }
    files.push_back({name, Lines(lines)});
  }
  return files;
}

TEST(Occupancy, RecomputeGivesTheCountsOfAScanWithThatThreshold) {
  for (bool automatic : {false, true}) {
    for (bool channels : {false, true}) {
      SCOPED_TRACE(std::string(automatic ? "auto" : "fixed") + (channels ? ", channels" : ""));
      TempFolder dir;
      auto setup = [&](std::int32_t threshold) {
        return [=](OccupancyRequest& r) {
          r.threshold = {automatic, threshold};
          if (channels) r.channels = ChannelPlan{4, 2, 2};
        };
      };
      const OccupancyResult base = Scan(dir, VariedFiles(), setup(automatic ? 0 : -9000));
      ASSERT_EQ(base.outcome, OccupancyOutcome::kDone);
      ASSERT_EQ(base.interval_start.size(), 3u);
      // -7011 and -7010 differ by one hundredth, so a rounding slip in either direction shows.
      const std::vector<std::int32_t> thresholds =
          automatic ? std::vector<std::int32_t>{-500, 0, 1, 1234, 2000, 4500}
                    : std::vector<std::int32_t>{-9001, -7011, -7010, -6000, -4500, -4400};
      for (std::int32_t t : thresholds) {
        TempFolder again;
        const OccupancyResult fresh = Scan(again, VariedFiles(), setup(t));
        // Recompute on the base result must give each cell's occupied count from a fresh scan at
        // t, and its column totals must sum to the fresh scan's totals.
        const OccupancyCounts counts = base.Recompute(t);
        std::uint32_t occupied = 0, samples = 0;
        for (std::size_t cell = 0; cell < fresh.cells.size(); ++cell) {
          EXPECT_EQ(counts.occupied[cell], fresh.cells[cell].occupied) << "threshold " << t;
          occupied += fresh.cells[cell].occupied;
          samples += fresh.cells[cell].samples;
        }
        std::uint32_t column_occupied = 0, column_samples = 0;
        for (std::size_t c = 0; c < counts.column_occupied.size(); ++c) {
          column_occupied += counts.column_occupied[c];
          column_samples += counts.column_samples[c];
        }
        EXPECT_EQ(column_occupied, occupied);
        EXPECT_EQ(column_samples, samples);
      }
    }
  }
}

TEST(Occupancy, AThresholdOnASampleCountsItAndOneHundredthAboveDoesNot) {
  TempFolder dir;
  const OccupancyResult r =
      Scan(dir, {{"20110708100000.csv", Lines({{4, "-70.25"}})}}, [](OccupancyRequest& q) {
        q.threshold = {false, 0};
      });
  // The comparison is inclusive on centi values: -7025 counts the -70.25 sample and -7024 does
  // not.
  EXPECT_EQ(r.Recompute(-7025).occupied[0], 1u);
  EXPECT_EQ(r.Recompute(-7024).occupied[0], 0u);
}

TEST(Occupancy, RefusesBeforeReading) {
  TempFolder dir;
  const std::vector<File> files = {{"20110708100000.csv", Lines({{4, "-50"}})},
                                   {"20110709100000.csv", Lines({{4, "-50"}})}};
  OccupancyResult r = Scan(dir, files, [](OccupancyRequest& q) {
    q.interval = OccupancyInterval::k15Minutes;
    // From 10:00 on 8 July to 10:00 on 9 July in 15-minute steps is 97 intervals. Times 3
    // frequencies that is 291 rows, more than 288.
    q.max_rows = 96 * 3;  // a day and one interval of 3 frequencies is one row too many
  });
  EXPECT_EQ(r.outcome, OccupancyOutcome::kTooManyRows);
  EXPECT_EQ(r.rows, 97u * 3);
  // No file is read once the row count is refused.
  EXPECT_EQ(r.read, 0u);
  r = Scan(dir, files, [](OccupancyRequest& q) { q.end_text = "20100101000000"; });
  EXPECT_EQ(r.outcome, OccupancyOutcome::kReversedTimes);
}

TEST(Occupancy, NamesThatAreNoDateAreCountedAndNamedNotRead) {
  TempFolder dir;
  const OccupancyResult r = Scan(dir,
                                 {{"20110708100000.csv", Lines({{4, "-50"}})},
                                  {"20111308100000.csv", Lines({{4, "-50"}})},
                                  {"20111408100000.csv", Lines({{4, "-50"}})}},
                                 nullptr);
  EXPECT_EQ(r.selected, 3u);
  EXPECT_EQ(r.undated, 2u);
  EXPECT_EQ(r.first_undated, "20111308100000.csv");
  EXPECT_EQ(r.read, 1u);
}

}  // namespace
}  // namespace nolvar
