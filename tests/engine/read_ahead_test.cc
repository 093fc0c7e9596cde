#include "engine/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/storage_wait.h"
#include "tests/support/meas_files.h"
#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::Meas;
using testing::TempFolder;

// A folder of files of every kind a run meets: values, no value, a missing
// entry, a folder, and files large enough to take several reads each.
class ReadAheadTest : public ::testing::Test {
 protected:
  ReadAheadTest() {
    freq.fill(-1);
    freq[0] = 5;
    freq[1] = 900;
    freq[kLowSlot] = 5;
    freq[kHighSlot] = 900;
    for (int i = 0; i < 600; ++i) {
      std::string name = std::to_string(20110101000000LL + i) + ".csv";
      names.push_back(name);
      std::string lines;
      switch (i % 6) {
        case 0:
          lines = "5," + std::to_string(i) + ",0\r\n";
          break;
        case 1:  // the value sits past the first reads
          for (int f = 5; f <= 900; ++f)
            lines += std::to_string(f) + "," + std::to_string(i) + "\r\n";
          break;
        case 2:
          lines = "5,x,0\r\n";
          break;
        case 3:
          continue;  // listed, but gone
        case 4:
          std::filesystem::create_directory(dir.path() / name);
          continue;
        default:
          lines = "";
      }
      dir.Write(name, Meas("2011,01,01,00,00," + std::to_string(i), lines));
    }
    for (const std::filesystem::path& name : names) pointers.push_back(&name);
  }

  // Every reading in list order, taken from `reader`.
  std::vector<MeasReading> TakeAll(ReadAhead& reader) {
    std::vector<MeasReading> readings;
    for (std::size_t i = 0; i < names.size(); ++i) readings.push_back(reader.Take());
    return readings;
  }

  static void ExpectSame(const std::vector<MeasReading>& got,
                         const std::vector<MeasReading>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].found, want[i].found);
      EXPECT_EQ(got[i].has_write, want[i].has_write);
      EXPECT_EQ(got[i].end, want[i].end);
      EXPECT_EQ(got[i].line, want[i].line);
      EXPECT_EQ(got[i].date1, want[i].date1);
      EXPECT_EQ(got[i].data, want[i].data);
    }
  }

  std::vector<MeasReading> Sequential() {
    ReadAhead reader(dir.path(), pointers, freq, {1, 0});
    EXPECT_EQ(reader.readers(), 1u);
    return TakeAll(reader);
  }

  TempFolder dir;
  FreqTable freq;
  std::vector<std::filesystem::path> names;
  std::vector<const std::filesystem::path*> pointers;
};

// Readers are added while they report waiting for the storage, up to the
// automatic ceiling, and never otherwise; either way the readings are those
// of one reader, in list order.
TEST_F(ReadAheadTest, AddsReadersOnlyWhileTheStorageKeepsThemWaiting) {
  const std::vector<MeasReading> want = Sequential();
  const struct { bool waiting; } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.waiting);
    std::atomic<int> verdicts{0};
    ReadAhead reader(dir.path(), pointers, freq, {2, 0}, [&](std::size_t files) {
      EXPECT_GT(files, 0u);
      ++verdicts;
      return c.waiting;
    });
    ExpectSame(TakeAll(reader), want);
    EXPECT_GT(verdicts.load(), 0);
    if (c.waiting) {
      EXPECT_GT(reader.readers(), 2u);  // how far it got depends on the threads' pace
      EXPECT_LE(reader.readers(), kAutoIoDepth);
    } else {
      EXPECT_EQ(reader.readers(), 2u);
    }
  }
}

// A depth given by hand is the number of readers from the start, whatever
// the jobs, cut to the files there are; one job alone never adds readers.
TEST_F(ReadAheadTest, AGivenDepthIsTheNumberOfReaders) {
  const std::vector<MeasReading> want = Sequential();
  const struct {
    ReadParallelism parallel;
    std::size_t readers;
  } cases[] = {{{1, 7}, 7}, {{8, 3}, 3}, {{0, 1000}, 64}, {{1, 0}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.parallel.jobs) + "/" + std::to_string(c.parallel.io_depth));
    ReadAhead reader(dir.path(), pointers, freq, c.parallel, [](std::size_t) { return true; });
    EXPECT_EQ(reader.readers(), c.readers);
    ExpectSame(TakeAll(reader), want);
    EXPECT_EQ(reader.readers(), c.readers);
  }
  std::vector<const std::filesystem::path*> three(pointers.begin(), pointers.begin() + 3);
  ReadAhead few(dir.path(), three, freq, {0, 16});
  EXPECT_EQ(few.readers(), 3u);
}

// A reader dropped half way stops its threads, those still being added
// included, and leaves nothing running.
TEST_F(ReadAheadTest, StopsWhileGrowing) {
  for (int round = 0; round < 20; ++round) {
    ReadAhead reader(dir.path(), pointers, freq, {2, 0}, [](std::size_t) { return true; });
    for (int i = 0; i < round * 5; ++i) reader.Take();
  }
}

// The measure itself: a thread that sleeps through its stretch waited; one
// that computes through it did not. Only Linux's measure can tell a thread
// that computes on a crowded machine from one that waits (elsewhere the
// processor time says only that the thread did not run), so the second half
// holds there.
TEST(StorageWaitMeterTest, TellsWaitingFromWorking) {
  using namespace std::chrono_literals;
  StorageWaitMeter meter;
  bool waited = false;
  // Windows' measure needs a long enough stretch; a few short ones add up.
  for (int i = 0; i < 8 && !waited; ++i) {
    meter.Begin();
    std::this_thread::sleep_for(10ms);
    waited = meter.Waited(1);
  }
  EXPECT_TRUE(waited);

#ifdef __linux__
  StorageWaitMeter busy;
  volatile std::uint64_t sum = 0;
  bool busy_waited = false;
  for (int i = 0; i < 8; ++i) {
    busy.Begin();
    const auto until = std::chrono::steady_clock::now() + 10ms;
    while (std::chrono::steady_clock::now() < until) sum = sum + 1;
    busy_waited = busy_waited || busy.Waited(1);
  }
  EXPECT_FALSE(busy_waited);
#endif
}

}  // namespace
}  // namespace nolvar
