#include "engine/spectrum/spectrum_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/conversion.h"
#include "engine/format/civil_date.h"
#include "engine/platform/folder_listing.h"
#include "tests/support/meas_files.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::Meas;
using testing::RecordingSink;
using testing::TempFolder;

// Records the progress calls.
class Progress : public SpectrumProgress {
 public:
  void FilesDone(std::size_t done, std::size_t total) override { calls.emplace_back(done, total); }
  std::vector<std::pair<std::size_t, std::size_t>> calls;
};

// Two grids hold the same values, empty cells alike.
bool SameCells(const SpectrumGrid& a, const SpectrumGrid& b) {
  if (!a.SameBins(b)) return false;
  for (std::size_t i = 0; i < a.cells().size(); ++i) {
    const double x = a.cells()[i], y = b.cells()[i];
    if (!(x == y || (std::isnan(x) && std::isnan(y)))) return false;
  }
  return true;
}

class SpectrumScanTest : public ::testing::Test {
 protected:
  SpectrumScanTest() {
    request.data_folder = dir.path();
    request.start_text = "20110101000000";
    request.end_text = "21001231235959";
    request.low_khz = 4;
    request.high_khz = 6;
    request.parallel.jobs = 1;
  }

  SpectrumResult Run(SpectrumProgress* progress = nullptr) {
    SpectrumScan scan(request);
    SpectrumResult result = scan.Run(progress);
    scan.Snapshot(grid);
    return result;
  }

  // The time bin whose recording's name is `name`, or -1.
  int BinOf(const std::string& name) const {
    const std::optional<std::int64_t> seconds = StampSeconds(NameStamp(name));
    for (int t = 0; seconds && t < grid.time_bins(); ++t) {
      if (grid.TimeStart(t) == static_cast<double>(*seconds)) return t;
    }
    return -1;
  }

  TempFolder dir;
  SpectrumRequest request;
  SpectrumGrid grid;
};

TEST(StampSeconds, ReadsTheStampAsADateWithoutZone) {
  EXPECT_EQ(StampSeconds(19700101000000), 0);
  EXPECT_EQ(StampSeconds(20110708100149), 1310119309);
  EXPECT_EQ(StampSeconds(20000229235959), 951868799);  // a leap day
  EXPECT_EQ(StampSeconds(19691231235959), -1);
  EXPECT_EQ(StampSeconds(10000101000000), -30610224000);
  EXPECT_EQ(StampSeconds(99991231235959), 253402300799);
  for (double bad : {20110229000000.0, 19000229000000.0, 20111301000000.0, 20110100000000.0,
                     20110101240000.0, 20110101006000.0, 20110101000060.0, 2011.0, 0.0,
                     -20110101000000.0, 20110101000000.5, 201101010000000.0, 1e300}) {
    EXPECT_EQ(StampSeconds(bad), std::nullopt) << bad;
  }
}

// The scan reads the very files a conversion of the folder reads: the
// listing, the extension and window tests and the stop at the first .csv
// past the end. Each dated file gives a value of its own at 5 kHz.
TEST_F(SpectrumScanTest, ReadsTheFilesAConversionReads) {
  const std::vector<std::string> names = {
      "20101231235959.csv",    // before the start
      "notes.xml",             // not a measurement file
      "20110101000000.csv",    // read
      "20110101000000.xml",    // not a measurement file
      "20110101000100.CSV",    // read: any letter case
      "20110101000130.csv",    // read, but its value ends it
      "20110101000070.csv",    // in the window, but second 70 is no date
      "20110101000200a.csv",   // read: the stamp is the leading number
      "2011010100025 00.csv",  // blanks are skipped: 201101010002500, past the end: stops
      "20110101000300.csv",    // in the window, but after the stop
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string value = names[i] == "20110101000130.csv" ? "x" : std::to_string(i);
    dir.Write(names[i], Meas("2011,01,01,00,00,00", "4,-1,0\r\n5," + value + ",0\r\n"));
  }
  std::filesystem::create_directory(dir.path() / "20110101000150.csv");  // never listed
  request.end_text = "20110101000400";

  // What a conversion of the same folder and window does with each entry.
  ConvertRequest convert;
  convert.StartText = request.start_text;
  convert.EndText = request.end_text;
  convert.FreqTexts[0] = "5";
  convert.OutName = "out";
  convert.DataFolder = dir.path();
  std::error_code ec;
  convert.FileNames = ListDataFolder(dir.path(), ListPattern::kXmlAndCsv, ec);
  RecordingSink sink;
  RunReport report;
  RunOptions options;
  options.report = &report;
  ASSERT_EQ(RunConversion(convert, sink, options), RunOutcome::kDone);
  std::set<std::string> read_by_conversion, with_value;
  for (std::size_t k = 0; k < convert.FileNames.size(); ++k) {
    const std::string name = convert.FileNames[k].string();
    const EntryFate fate = report.entries[k].fate;
    if (fate == EntryFate::kRow || fate == EntryFate::kNoValue) read_by_conversion.insert(name);
    if (fate == EntryFate::kRow) with_value.insert(name);
  }
  ASSERT_EQ(read_by_conversion,
            (std::set<std::string>{"20110101000000.csv", "20110101000100.CSV", "20110101000130.csv",
                                   "20110101000070.csv", "20110101000200a.csv"}));

  for (unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    request.parallel.jobs = jobs;
    const SpectrumResult result = Run();
    EXPECT_EQ(result.outcome, SpectrumOutcome::kDone);
    EXPECT_EQ(result.listed, convert.FileNames.size());
    EXPECT_EQ(result.selected, read_by_conversion.size());
    EXPECT_EQ(result.undated, 1u);
    EXPECT_EQ(result.first_undated, "20110101000070.csv");
    EXPECT_EQ(result.read, read_by_conversion.size() - 1);
    EXPECT_EQ(result.with_values, result.read);  // each has a value at 4 kHz
    EXPECT_EQ(result.not_readable, 0u);

    // One time bin per dated file read, holding that file's value at 5 kHz.
    std::map<int, std::string> bins;
    for (const std::string& name : read_by_conversion) {
      if (name != "20110101000070.csv") bins[BinOf(name)] = name;
    }
    ASSERT_EQ(grid.time_bins(), 4);
    ASSERT_EQ(bins.size(), 4u);
    EXPECT_EQ(bins.count(-1), 0u);
    for (const auto& [t, name] : bins) {
      SCOPED_TRACE(name);
      EXPECT_EQ(grid.at(t, grid.FreqBin(4)), -1);
      if (with_value.count(name) != 0) {
        const auto index = std::find(names.begin(), names.end(), name) - names.begin();
        EXPECT_EQ(grid.at(t, grid.FreqBin(5)), static_cast<double>(index));
      } else {
        EXPECT_TRUE(std::isnan(grid.at(t, grid.FreqBin(5))));  // its reading ended there
      }
    }
  }
}

// Lines at the range's edges go in, lines outside stay out, and a cell keeps
// the largest value of every file of its time bin.
TEST_F(SpectrumScanTest, KeepsTheMaximumOfTheRangeInEachBin) {
  dir.Write("20110101000000.csv", Meas("", "3,100,0\r\n4,-10,0\r\n5,-20,0\r\n6,-30,0\r\n"));
  dir.Write("20110101000100.csv", Meas("", "4,-15,0\r\n5,-5,0\r\n6,-35,0\r\n7,100,0\r\n"));
  dir.Write("20110101000200.csv", Meas("", "4,-99,0\r\n5,-99,0\r\n"));
  dir.Write("20110101000300.csv", Meas("", "5,-1,0\r\n6,x,0\r\n"));  // ends at 6 kHz
  request.max_time_bins = 2;  // the first two files share a bin, the other two
  const SpectrumResult result = Run();
  EXPECT_EQ(result.read, 4u);
  ASSERT_EQ(grid.time_bins(), 2);
  ASSERT_EQ(grid.freq_bins(), 3);
  EXPECT_EQ(grid.TimeStart(0), static_cast<double>(*StampSeconds(20110101000000)));
  EXPECT_EQ(grid.TimeEnd(1), static_cast<double>(*StampSeconds(20110101000400)));
  const std::vector<double> first = {-10, -5, -30};
  const std::vector<double> second = {-99, -1};
  for (int j = 0; j < 3; ++j) EXPECT_EQ(grid.at(0, j), first[j]) << j;
  EXPECT_EQ(grid.at(1, 0), -99);
  EXPECT_EQ(grid.at(1, 1), -1);
  EXPECT_TRUE(std::isnan(grid.at(1, 2)));

  // A range of one kHz.
  request.low_khz = request.high_khz = 5;
  Run();
  ASSERT_EQ(grid.freq_bins(), 1);
  EXPECT_EQ(grid.at(0, 0), -5);
  EXPECT_EQ(grid.at(1, 0), -1);
}

TEST_F(SpectrumScanTest, RefusesWhatItCannotScan) {
  dir.Write("20110101000000.csv", Meas("", "5,1,0\r\n"));
  Progress progress;
  request.start_text = "20110101000001";
  request.end_text = "20110101000000";
  EXPECT_EQ(Run(&progress).outcome, SpectrumOutcome::kReversedTimes);
  request.end_text = request.start_text;  // equal times are a window
  EXPECT_EQ(Run(&progress).outcome, SpectrumOutcome::kDone);
  request.low_khz = 7;
  EXPECT_EQ(Run(&progress).outcome, SpectrumOutcome::kReversedFreqs);
  request.low_khz = 4;
  request.data_folder = dir.path() / "missing";
  const SpectrumResult result = Run(&progress);
  EXPECT_EQ(result.outcome, SpectrumOutcome::kFolderNotListed);
  EXPECT_TRUE(result.error);
  EXPECT_EQ(grid.time_bins(), 0);
  EXPECT_EQ(progress.calls.size(), 2u);  // only the run that scanned reported
}

// Links: POSIX only (Windows gives them only to administrators).
#ifndef _WIN32
TEST_F(SpectrumScanTest, CountsFilesThatCannotBeRead) {
  dir.Write("20110101000000.csv", Meas("", "5,1,0\r\n"));
  std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "20110101000100.csv");
  std::filesystem::create_symlink(dir.path() / "20110101000000.csv",
                                  dir.path() / "20110101000200.csv");
  std::filesystem::remove(dir.path() / "gone");
  // The broken link is not listed; a link to a file is read.
  const SpectrumResult result = Run();
  EXPECT_EQ(result.selected, 2u);
  EXPECT_EQ(result.with_values, 2u);
#ifdef __linux__
  // Reading this process's memory from its start fails.
  std::filesystem::create_symlink("/proc/self/mem", dir.path() / "20110101000300.csv");
  EXPECT_EQ(Run().not_readable, 1u);
#endif
}
#endif

TEST_F(SpectrumScanTest, CancelStopsTheScan) {
  for (int i = 0; i < 10; ++i) {
    dir.Write("201101010000" + std::to_string(10 + i) + ".csv", Meas("", "5,1,0\r\n"));
  }
  {
    SpectrumScan scan(request);
    scan.Cancel();  // before the run
    const SpectrumResult result = scan.Run(nullptr);
    EXPECT_EQ(result.outcome, SpectrumOutcome::kCancelled);
    EXPECT_EQ(result.read, 0u);
  }
  // Cancelled once the selection is known: the bins stand, nothing is read.
  class CancelAtOnce : public SpectrumProgress {
   public:
    explicit CancelAtOnce(SpectrumScan& scan) : scan_(scan) {}
    void FilesDone(std::size_t done, std::size_t total) override {
      calls.emplace_back(done, total);
      scan_.Cancel();
    }
    std::vector<std::pair<std::size_t, std::size_t>> calls;

   private:
    SpectrumScan& scan_;
  };
  for (unsigned jobs : {1u, 4u}) {
    request.parallel.jobs = jobs;
    SpectrumScan scan(request);
    CancelAtOnce progress(scan);
    const SpectrumResult result = scan.Run(&progress);
    EXPECT_EQ(result.outcome, SpectrumOutcome::kCancelled);
    EXPECT_EQ(result.read, 0u);
    using Calls = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(progress.calls, (Calls{{0, 10}, {0, 10}}));
    scan.Snapshot(grid);
    EXPECT_EQ(grid.time_bins(), 10);
  }
}

// The scan reads with a conversion's pool of readers: more files at once
// while the readers wait for the storage (up to the automatic ceiling), as
// many as the jobs while it keeps up, and a given depth from the start;
// the grid is the same for any of them.
TEST_F(SpectrumScanTest, ReadsMoreFilesAtOnceWhileTheStorageKeepsTheReadersWaiting) {
  for (int i = 0; i < 400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "201101%02d%02d%02d00.csv", 1 + i / 96, i / 4 % 24, i % 4);
    dir.Write(name, Meas("", "4," + std::to_string(-i) + ",0\r\n5,-50,0\r\n"));
  }
  request.max_time_bins = 400;  // a bin, and so a batch, per file
  ASSERT_EQ(Run().read, 400u);
  const SpectrumGrid alone = grid;
  const struct {
    ReadParallelism parallel;
    bool waiting;
    std::size_t least, most;
  } cases[] = {
      {{2, 0}, true, 3, kAutoIoDepth},  // how far it gets depends on the threads' pace
      {{2, 0}, false, 2, 2},
      {{1, 7}, true, 7, 7},
      {{1, 0}, true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.parallel.jobs) + "/" + std::to_string(c.parallel.io_depth) +
                 (c.waiting ? " waiting" : ""));
    request.parallel = c.parallel;
    SpectrumScan scan(request, [&](std::size_t files) {
      EXPECT_GT(files, 0u);
      return c.waiting;
    });
    const SpectrumResult result = scan.Run(nullptr);
    EXPECT_EQ(result.read, 400u);
    EXPECT_GE(result.readers, c.least);
    EXPECT_LE(result.readers, c.most);
    scan.Snapshot(grid);
    EXPECT_TRUE(SameCells(grid, alone));
  }
}

// While a scan runs on several threads, another thread takes snapshots; each
// shows no more than the finished grid, and the last one equals it.
TEST_F(SpectrumScanTest, SnapshotsWhileReadingShowAConsistentGrid) {
  std::string lines;
  for (int f = 0; f < 200; ++f)
    lines += std::to_string(f) + ",-" + std::to_string(f % 37) + ",0\r\n";
  for (int i = 0; i < 300; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "201101%02d%02d0000.csv", 1 + i / 24, i % 24);
    std::string bytes = Meas("", lines);
    bytes += std::to_string(200 + i % 7) + "," + std::to_string(i) + ",0\r\n";  // a burst
    dir.Write(name, bytes);
  }
  request.low_khz = 0;
  request.high_khz = 299;
  request.max_time_bins = 10;  // 30 files a bin: threads share bins
  request.max_freq_bins = 150;

  request.parallel.jobs = 1;
  Progress alone;
  ASSERT_EQ(Run(&alone).read, 300u);
  const SpectrumGrid expected = grid;
  EXPECT_EQ(alone.calls.front(), (std::pair<std::size_t, std::size_t>(0, 300)));
  EXPECT_EQ(alone.calls.back(), (std::pair<std::size_t, std::size_t>(300, 300)));
  for (std::size_t i = 1; i < alone.calls.size(); ++i) {
    EXPECT_LE(alone.calls[i - 1].first, alone.calls[i].first);
  }

  request.parallel.jobs = 4;
  SpectrumScan scan(request);
  std::atomic<bool> finished{false};
  int snapshots = 0;
  bool within = true;
  SpectrumGrid picture;
  std::thread viewer([&] {
    std::uint64_t since = 0;
    std::vector<int> changed;
    for (bool last = false; !last;) {
      last = finished.load();
      since = scan.Snapshot(picture, since, &changed);
      ++snapshots;
      if (!picture.SameBins(expected)) continue;  // the bins do not stand yet
      for (std::size_t i = 0; i < picture.cells().size(); ++i) {
        const double v = picture.cells()[i];
        if (!std::isnan(v) && !(v <= expected.cells()[i])) within = false;
      }
    }
  });
  Progress progress;
  EXPECT_EQ(scan.Run(&progress).read, 300u);
  finished = true;
  viewer.join();
  EXPECT_TRUE(within);
  EXPECT_GE(snapshots, 1);
  EXPECT_TRUE(SameCells(picture, expected));  // the parts add up to the whole
  SpectrumGrid whole;
  std::vector<int> changed;
  scan.Snapshot(whole, 0, &changed);
  EXPECT_TRUE(SameCells(whole, expected));  // the grid never depends on the threads
  EXPECT_EQ(changed.size(), 10u);
  EXPECT_EQ(progress.calls.back(), (std::pair<std::size_t, std::size_t>(300, 300)));
}

}  // namespace
}  // namespace nolvar
