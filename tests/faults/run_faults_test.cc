// The batch converter under hostile options and interruptions: more
// reading threads than the system gives, a user who stops the run.
#include <gtest/gtest.h>

#include <string>

#include "tests/faults/fault_support.h"

namespace nolvar {
namespace {

using namespace nolvar::testing;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// 300 measurement files, one per second, each with values at 5 and 6 kHz.
void MakeDataFolder(const TempFolder& dir) {
  for (int i = 0; i < 300; ++i) {
    char name[32], time[32];
    std::snprintf(name, sizeof name, "201101010%05d.csv", i);
    std::snprintf(time, sizeof time, "2011,01,01,00,%02d,%02d", i / 60, i % 60);
    dir.Write(name, Meas(time, "5," + std::to_string(i) + ",0\r\n6,1.5,0\r\n"));
  }
}

// Asked for far more threads than files, or than the system can start, the
// run reads with those it could start and writes the same table.
TEST(RunFaults, MoreJobsThanTheSystemGivesConvertTheSameTable) {
  TempFolder dir;
  MakeDataFolder(dir);
  const std::string folder = dir.path().string();
  const std::filesystem::path table = dir.path() / "ConvFile" / "out.csv";
  ChildResult r = RunConvert({"--folder", folder, "--freq=5,6", "--out", "out", "--jobs", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string expected = ReadAll(table);

  r = RunConvert({"--folder", folder, "--freq=5,6", "--out", "out", "--jobs=100000"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadAll(table), expected);

  if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room";
  // 100 MB of address space hold a few 8 MB thread stacks, not 64.
  r = RunConvert({"--folder", folder, "--freq=5,6", "--out", "out", "--jobs", "64"},
                 std::chrono::seconds(120), {"MALLOC_ARENA_MAX=1"}, [] {
                   struct rlimit limit {
                     100 << 20, 100 << 20
                   };
                   setrlimit(RLIMIT_AS, &limit);
                 });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "nolvar-convert: 完了しました！\n");
  EXPECT_EQ(ReadAll(table), expected);
  EXPECT_EQ(NamesIn(dir.path() / "ConvFile"), std::vector<std::string>{"out.csv"});
}

}  // namespace
}  // namespace nolvar
