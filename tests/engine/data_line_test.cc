#include "engine/format/data_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace nolvar {
namespace {

// The rule: one to nine digits, then a comma.
bool UsualLine(std::string_view line, std::int32_t& f, std::size_t& comma) {
  std::size_t i = 0;
  std::int64_t value = 0;
  while (i < line.size() && i < 9 && line[i] >= '0' && line[i] <= '9') {
    value = value * 10 + (line[i++] - '0');
  }
  if (i == 0 || i >= line.size() || line[i] != ',') return false;
  f = static_cast<std::int32_t>(value);
  comma = i;
  return true;
}

TEST(QuickFrequency, ReadsTheUsualLineAndRefusesEveryOther) {
  const struct {
    std::string line;
    bool usual;
    std::int32_t f;
  } cases[] = {
      {"1952001,-94.30,0", true, 1952001},
      {"0,-1", true, 0},
      {"0001952,x", true, 1952},
      {"12345678,-1.0", true, 12345678},
      {"123456789,-1.0", true, 123456789},
      {"1234567890,-1.0", false, 0},
      {",1952001,-1", false, 0},
      {"1952:001,-1", false, 0},  // ':' follows '9'
      {"1952/001,-1", false, 0},  // '/' precedes '0'
      {"195200 ,-1.0", false, 0},
      {"-1952001,-1", false, 0},
      {"1952001", false, 0},
      {"1952001\r,-1", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t f = -1;
    std::size_t comma = 0;
    EXPECT_EQ(QuickFrequency(c.line, f, comma), c.usual) << c.line;
    if (c.usual) {
      EXPECT_EQ(f, c.f) << c.line;
    }
  }
}

TEST(QuickFrequency, AgreesWithTheRuleOnRandomLines) {
  std::mt19937 rng(5);
  const std::string bytes = "0123456789,,,:/ -.a\r\n\xb0\x39";
  for (int i = 0; i < 200000; ++i) {
    std::string line;
    const int digits = static_cast<int>(rng() % 11);
    for (int d = 0; d < digits; ++d) line.push_back(static_cast<char>('0' + rng() % 10));
    const int tail = static_cast<int>(rng() % 12);
    for (int t = 0; t < tail; ++t) line.push_back(bytes[rng() % bytes.size()]);
    std::int32_t f = -1, want_f = -1;
    std::size_t comma = 0, want_comma = 0;
    const bool want = UsualLine(line, want_f, want_comma);
    ASSERT_EQ(QuickFrequency(line, f, comma), want) << line;
    if (want) {
      ASSERT_EQ(f, want_f) << line;
      ASSERT_EQ(comma, want_comma) << line;
    }
  }
}

}  // namespace
}  // namespace nolvar
