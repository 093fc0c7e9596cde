// Hostile file contents, converted end to end by the batch converter: a
// 1 GiB file, lines of 100,000 bytes, NUL bytes, invalid UTF-8 and
// Shift_JIS bytes, random bytes, files of nothing but CRs or LFs, a file
// whose reading fails. The run finishes, memory stays flat, and every byte
// of a copied field comes through unchanged.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <ios>
#include <random>
#include <streambuf>
#include <string>

#include "engine/format/text_lines.h"
#include "tests/faults/fault_support.h"

namespace nolvar {
namespace {

using namespace nolvar::testing;

// Peak memory allowed to the batch converter whatever the input's size. Its
// own need is a few MiB; the rest is room for sanitizer runtimes.
constexpr long kPeakRssLimitKb = 100 * 1024;

std::string Blanks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ", ";
  return s;
}

// Header of a table whose boxes hold 5 and 7.
const std::string kHeader57 =
    "Write Time,,,,,            ,Frequency(kHz)\r\nYear,Month,Day,Time,Min,Sec,5,7" +
    std::string(18, ',') + "\r\n";

ChildResult Convert(const std::filesystem::path& folder, const std::string& freq = "5,7") {
  return RunConvert({"--folder", folder.string(), "--start", "20110101000000", "--end",
                     "20110101235959", "--freq", freq, "--out", "out", "--jobs", "1"},
                    std::chrono::seconds(600));
}

std::string Table(const std::filesystem::path& folder) {
  return ReadAll(folder / "ConvFile" / "out.csv");
}

std::uintmax_t FreeBytes(const std::filesystem::path& path) {
  struct statvfs s {};
  statvfs(path.c_str(), &s);
  return static_cast<std::uintmax_t>(s.f_bavail) * s.f_frsize;
}

// Writes `head`, then `block` `times` times, then `tail`.
void WriteLarge(const std::filesystem::path& path, const std::string& head,
                const std::string& block, std::size_t times, const std::string& tail) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(head.data(), 1, head.size(), f);
  for (std::size_t i = 0; i < times; ++i)
    ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), f), block.size());
  std::fwrite(tail.data(), 1, tail.size(), f);
  ASSERT_EQ(std::fclose(f), 0);
}

// 1 GiB of ordinary lines before the data section, and the chosen values at
// its very end, so that every byte is read.
TEST(ContentFaults, AOneGigabyteFileIsReadToTheEndInFlatMemory) {
  TempFolder dir;
  constexpr std::uintmax_t kGiB = 1ull << 30;
  if (FreeBytes(dir.path()) < 3 * kGiB) GTEST_SKIP() << "less than 3 GiB free for a 1 GiB file";
  std::string block;
  while (block.size() < (1u << 20)) block += "Comment," + std::string(1014, 'x') + "\r\n";
  block.resize(1u << 20);
  block.replace(block.size() - 2, 2, "\r\n");
  WriteLarge(dir.path() / "20110101000000.csv", "Write,2011,01,01,00,00,00\r\n", block, 1024,
             "[DATA]\r\nFreq(kHz),Level\r\n4,0,0\r\n5,7.25,0\r\n7,-1E-07,0\r\n");

  ChildResult r = Convert(dir.path());
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Table(dir.path()), kHeader57 + "2011,01,01,00,00,00,7.25,-1E-07" + Blanks(18) + "\r\n");
  EXPECT_LT(r.peak_rss_kb, kPeakRssLimitKb);
  std::printf("1 GiB file: peak RSS %ld KiB\n", r.peak_rss_kb);
}

// Lines of 100,000 bytes: a write-time line (too long to split: its fields
// come out empty), a thousand lines before the data section, and a data
// line whose first comma stands beyond the splitter's reach, which ends the
// reading: the value after it is not taken.
TEST(ContentFaults, LinesOf100000BytesKeepMemoryFlat) {
  TempFolder dir;
  const std::string line = std::string(99990, 'L') + ",1,2,3,4\r\n";  // 100,000 bytes
  WriteLarge(
      dir.path() / "20110101000000.csv", "Write," + line, line, 1000,
      "[DATA]\r\nFreq(kHz),Level\r\n5,1.5,0\r\n6" + std::string(99990, '0') + ",2,0\r\n7,3,0\r\n");

  ChildResult r = Convert(dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Table(dir.path()), kHeader57 + ",,,,,,1.5, " + Blanks(18) + "\r\n");
  EXPECT_LT(r.peak_rss_kb, kPeakRssLimitKb);
}

// Fields are bytes: NUL, Shift_JIS ("日本", a katakana), invalid UTF-8
// (a lone continuation byte, an overlong form, 0xFF) pass into the table
// unchanged; a value that is not a number ends the reading of its file.
TEST(ContentFaults, FieldBytesPassUnchangedAndBadValuesEndTheFile) {
  TempFolder dir;
  const std::string date =
      std::string("\x93\xfa\x96\x7b,\x83\x4a,\x80\xbf,\xc0\xaf,\xff\xfe,") + std::string("a\0b", 3);
  dir.Write("20110101000000.csv",
            "Write," + date + "\r\n[DATA]\r\nh\r\n5,1.5,0\r\n" + std::string("7,\x00,0\r\n", 7));
  dir.Write("20110101000100.csv",
            "Write,2011,01,01,00,01,00\r\n[DATA]\r\nh\r\n5,\x82\x4f,0\r\n7,2,0\r\n");

  ChildResult r = Convert(dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The second file's first chosen line is not a number: it gives no value
  // and no row.
  EXPECT_EQ(Table(dir.path()), kHeader57 + date + ",1.5, " + Blanks(18) + "\r\n");
}

// Files of nothing but CRs (a million empty lines), nothing but LFs (one
// long line), nothing at all, and random bytes: no values, an empty table,
// and a run that ends as usual.
TEST(ContentFaults, FilesWithoutLinesOrTextGiveNoRows) {
  TempFolder dir;
  dir.Write("20110101000000.csv", std::string(1 << 20, '\r'));
  dir.Write("20110101000100.csv", std::string(1 << 20, '\n'));
  dir.Write("20110101000200.csv", "");
  std::mt19937 rng(6);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  dir.Write("20110101000300.csv", noise);

  ChildResult r = Convert(dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("完了しました！"), std::string::npos) << r.err;
  EXPECT_EQ(Table(dir.path()), "");
}

// A file whose reading fails (EIO: a link to /proc/self/mem, which cannot
// be read at offset 0) ends that file's reading; the run goes on, with one
// reading thread and with several, and leaves no temporary file behind.
TEST(ContentFaults, AReadErrorEndsTheFileAndTheRunGoesOn) {
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  TempFolder dir;
  std::filesystem::create_symlink("/proc/self/mem", dir.path() / "20110101000000.csv");
  dir.Write("20110101000100.csv", Meas("2011,01,01,00,01,00", "5,1.5,0\r\n"));
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("jobs ") + jobs);
    ChildResult r =
        RunConvert({"--folder", dir.path().string(), "--start", "20110101000000", "--end",
                    "20110101235959", "--freq", "5,7", "--out", "out", "--jobs", jobs});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("完了しました！"), std::string::npos) << r.err;
    EXPECT_EQ(Table(dir.path()), kHeader57 + "2011,01,01,00,01,00,1.5, " + Blanks(18) + "\r\n");
    EXPECT_EQ(NamesIn(dir.path() / "ConvFile"), std::vector<std::string>{"out.csv"});
  }
}

// A source that hands out `bytes` and then fails, as std::filebuf does on
// a read error.
class FailingSource : public std::streambuf {
 public:
  explicit FailingSource(std::string bytes) : bytes_(std::move(bytes)) {}

 protected:
  std::streamsize xsgetn(char* out, std::streamsize n) override {
    if (pos_ == bytes_.size()) throw std::ios_base::failure("read error");
    std::size_t take = std::min(static_cast<std::size_t>(n), bytes_.size() - pos_);
    bytes_.copy(out, take, pos_);
    pos_ += take;
    return static_cast<std::streamsize>(take);
  }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

TEST(ContentFaults, AReadErrorKeepsTheCompleteLinesAndDropsTheInterruptedOne) {
  for (std::size_t keep : {64u, 4u}) {  // short lines, and lines longer than the kept head
    SCOPED_TRACE(keep);
    FailingSource source("Write,1,2\r\n[DATA]\r\nWrite,2011,0");
    std::vector<char> scratch;
    LineReader lines(source, scratch, keep);
    std::vector<std::string> got;
    while (lines.Next()) got.emplace_back(lines.text());
    EXPECT_EQ(got, (std::vector<std::string>{std::string("Write,1,2").substr(0, keep),
                                             std::string("[DATA]").substr(0, keep)}));
    EXPECT_FALSE(lines.Next());
  }
}

}  // namespace
}  // namespace nolvar
