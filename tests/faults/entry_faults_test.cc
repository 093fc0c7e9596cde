// Entries named like measurement files that are not readable files: a
// folder, a FIFO, a socket, a broken link, a link to a device that never
// ends, a file removed between the listing and the reading. The listing
// leaves out all but the last; a run handed their names directly passes
// over them without blocking, and converts the files around them.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <string>

#include "engine/conversion.h"
#include "engine/platform/folder_listing.h"
#include "engine/platform/input_file.h"
#include "tests/faults/fault_support.h"

namespace nolvar {
namespace {

using namespace nolvar::testing;
using Path = std::filesystem::path;

const std::string kOdd = "20110101000100.csv";  // between the two good files

void MakeSocket(const Path& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.native().size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  close(fd);  // the socket file stays
}

struct OddEntry {
  const char* what;
  std::function<void(const Path& odd)> make;
  bool listed;  // a regular file, which the listing takes (and which is then removed)
};

const OddEntry kOddEntries[] = {
    {"a folder", [](const Path& p) { std::filesystem::create_directory(p); }, false},
    {"a FIFO", [](const Path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
    {"a socket", [](const Path& p) { MakeSocket(p); }, false},
    {"a broken link", [](const Path& p) { std::filesystem::create_symlink("nowhere.csv", p); },
     false},
    {"a link to /dev/zero", [](const Path& p) { std::filesystem::create_symlink("/dev/zero", p); },
     false},
    {"a link to a FIFO",
     [](const Path& p) {
       Path fifo = p.parent_path() / "fifo";
       ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
       std::filesystem::create_symlink(fifo, p);
     },
     false},
    {"a file removed after the listing",
     [](const Path& p) { std::ofstream(p) << Meas("2011,01,01,00,01,00", "5,2,0\r\n"); }, true},
};

// A short folder (it holds a socket, whose path has a length limit) with
// two good files around the odd entry.
class EntryFaultsTest : public ::testing::Test {
 protected:
  EntryFaultsTest() {
    folder_ = "/tmp/nolvar-entry-" + std::to_string(getpid());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~EntryFaultsTest() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  void Make(const OddEntry& odd) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    Write("20110101000000.csv", Meas("2011,01,01,00,00,00", "5,1,0\r\n"));
    Write("20110101000200.csv", Meas("2011,01,01,00,02,00", "5,3,0\r\n"));
    odd.make(folder_ / kOdd);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  // Runs the conversion for `names` in a child process, which is killed
  // (failing the test) when it blocks. Returns "done" or "failed", then
  // the calls the run made.
  std::vector<std::string> RunWithin(const std::vector<Path>& names, unsigned jobs) {
    ConvertRequest request;
    request.StartText = "20110101000000";
    request.EndText = "20110101235959";
    request.FreqTexts[0] = "5";
    request.OutName = "out";
    request.DataFolder = folder_;
    request.FileNames = names;
    RunOptions options;
    options.parallel.jobs = jobs;
    ForkedResult r = RunForked([&] {
      RecordingSink sink;
      RunOutcome outcome = RunConversion(request, sink, options);
      std::string text = outcome == RunOutcome::kDone ? "done" : "failed";
      for (const std::string& call : sink.calls) text += kSeparator + call;
      return text;
    });
    EXPECT_TRUE(r.finished) << "the run blocked";
    std::vector<std::string> result;
    for (std::size_t begin = 0; begin <= r.text.size();) {
      std::size_t end = std::min(r.text.find(kSeparator, begin), r.text.size());
      result.push_back(r.text.substr(begin, end - begin));
      begin = end + 1;
    }
    return result;
  }

  static constexpr char kSeparator = '\x1e';

  std::string Table() const { return ReadAll(folder_ / "ConvFile" / "out.csv"); }

  Path folder_;
};

// The table of the two good files: slot 0 holds 5 kHz, the other 19 are blank.
std::string TwoRows() {
  std::string blanks;
  for (int i = 1; i < 20; ++i) blanks += ", ";
  return "Write Time,,,,,            ,Frequency(kHz)\r\nYear,Month,Day,Time,Min,Sec,5" +
         std::string(19, ',') + "\r\n2011,01,01,00,00,00,1" + blanks + "\r\n2011,01,01,00,02,00,3" +
         blanks + "\r\n";
}
const std::string kTwoRows = TwoRows();

TEST_F(EntryFaultsTest, TheListingLeavesOutEntriesThatAreNotFiles) {
  for (const OddEntry& odd : kOddEntries) {
    SCOPED_TRACE(odd.what);
    Make(odd);
    std::error_code ec;
    std::vector<Path> names = ListDataFolder(folder_, ListPattern::kXmlAndCsv, ec);
    EXPECT_FALSE(ec);
    std::vector<Path> want = {"20110101000000.csv", "20110101000200.csv"};
    if (odd.listed) want.insert(want.begin() + 1, kOdd);
    EXPECT_EQ(names, want);
  }
}

TEST_F(EntryFaultsTest, ARunHandedTheirNamesPassesOverThemWithoutBlocking) {
  for (unsigned jobs : {1u, 3u}) {
    for (const OddEntry& odd : kOddEntries) {
      SCOPED_TRACE(std::string(odd.what) + ", jobs " + std::to_string(jobs));
      Make(odd);
      if (odd.listed) std::filesystem::remove(folder_ / kOdd);
      std::vector<std::string> run =
          RunWithin({"20110101000000.csv", kOdd, "20110101000200.csv"}, jobs);
      EXPECT_EQ(run.front(), "done");
      EXPECT_EQ(run.back(), "status ");
      EXPECT_NE(std::find(run.begin(), run.end(), "status 3/3 処理完了"), run.end());
      EXPECT_NE(std::find(run.begin(), run.end(), "message 完了しました！ | ファイル変換"),
                run.end());
      EXPECT_EQ(Table(), kTwoRows);
    }
  }
}

// The reader's own open is the only guard left when an entry changes after
// every check: it must neither block on a FIFO nor keep anything but a file.
TEST_F(EntryFaultsTest, TheReadersOpenTakesOnlyFilesAndNeverBlocks) {
  for (const OddEntry& odd : kOddEntries) {
    if (odd.listed) continue;
    SCOPED_TRACE(odd.what);
    Make(odd);
    ForkedResult r = RunForked([&] {
      std::string text;
      for (const char* name : {kOdd.c_str(), "20110101000000.csv"}) {
        InputFile file;
        bool opened = file.Open((folder_ / name).c_str());
        char bytes[8] = {};
        std::streamsize got = opened ? file.sgetn(bytes, sizeof bytes) : 0;
        text += (opened ? "open " : "refused ") +
                std::string(bytes, static_cast<std::size_t>(got)) + ";";
      }
      return text;
    });
    EXPECT_TRUE(r.finished) << "the open blocked";
    EXPECT_EQ(r.text, "refused ;open Model,NO;");
  }
}

TEST_F(EntryFaultsTest, BatchConverterConvertsTheFilesAroundThem) {
  for (const OddEntry& odd : kOddEntries) {
    if (odd.listed) continue;  // the child lists and reads at once
    SCOPED_TRACE(odd.what);
    Make(odd);
    ChildResult r = RunConvert({"--folder", folder_.string(), "--start", "20110101000000", "--end",
                                "20110101235959", "--freq", "5", "--out", "out"},
                               std::chrono::seconds(30));
    EXPECT_FALSE(r.timed_out) << "the batch converter blocked";
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("完了しました！"), std::string::npos) << r.err;
    EXPECT_EQ(Table(), kTwoRows);
  }
}

}  // namespace
}  // namespace nolvar
