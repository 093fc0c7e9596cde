#include "engine/format/text_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace nolvar {
namespace {

struct Read {
  std::vector<std::string> lines;
  std::vector<std::uint64_t> lengths;
  std::vector<bool> commas;
};

Read ReadAllLines(const std::string& input, std::size_t keep) {
  std::stringbuf source(input);
  std::vector<char> scratch;
  LineReader reader(source, scratch, keep);
  Read r;
  while (reader.Next()) {
    r.lines.emplace_back(reader.text());
    r.lengths.push_back(reader.length());
    r.commas.push_back(reader.dropped_has_comma());
  }
  return r;
}

TEST(LineReader, EndsLinesAtCrLfOrLoneCr) {
  const struct {
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},
      {"abc\r", {"abc"}},
      {"a\r\nb\rc", {"a", "b", "c"}},
      {"a\nb\r\n", {"a\nb"}},
      {"\n", {"\n"}},
      {"\r\n\r\n", {"", ""}},
      {"\r\r\r", {"", "", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\r\n", {"a\n"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAllLines(c.input, 64).lines, c.lines) << c.input;
}

TEST(LineReader, KeepsTheHeadOfLongLinesAndTheirLength) {
  Read r = ReadAllLines("0123456789,ab\r\nshort\r\n0123456789ab\r\n", 8);
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0], "01234567");
  EXPECT_EQ(r.lengths[0], 13u);
  EXPECT_TRUE(r.commas[0]);
  EXPECT_EQ(r.lines[1], "short");
  EXPECT_FALSE(r.commas[1]);
  EXPECT_EQ(r.lines[2], "01234567");
  EXPECT_EQ(r.lengths[2], 12u);
  EXPECT_FALSE(r.commas[2]);
}

TEST(LineReader, ALineOfExactlyKeepBytesIsWhole) {
  Read r = ReadAllLines("12345678\r\n123456789", 8);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"12345678", "12345678"}));
  EXPECT_EQ(r.lengths, (std::vector<std::uint64_t>{8, 9}));
}

// Lines of every length, across many block boundaries, against a plain
// splitter; CR LF pairs split by a block boundary must still be one end.
TEST(LineReader, AgreesWithAPlainSplitterAcrossBlocks) {
  std::mt19937 rng(7);
  std::string input;
  const char alphabet[] = "ab,\r\n\r\n";
  while (input.size() < 3 * 1024 * 1024) {
    int len = static_cast<int>(rng() % 50 == 0 ? rng() % 300000 : rng() % 40);
    for (int i = 0; i < len; ++i) input.push_back(alphabet[rng() % 7]);
  }
  std::vector<std::string> expected;
  std::vector<std::uint64_t> lengths;
  const std::size_t keep = 70000;
  std::string cur;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\r') {
      expected.push_back(cur.substr(0, keep));
      lengths.push_back(cur.size());
      cur.clear();
      if (i + 1 < input.size() && input[i + 1] == '\n') ++i;
    } else {
      cur.push_back(input[i]);
    }
  }
  if (!cur.empty()) {
    expected.push_back(cur.substr(0, keep));
    lengths.push_back(cur.size());
  }
  Read r = ReadAllLines(input, keep);
  ASSERT_EQ(r.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(r.lines[i], expected[i]) << i;
    ASSERT_EQ(r.lengths[i], lengths[i]) << i;
  }
}

// Passing lines must leave every other line where Next() alone delivers
// it, with its number: lines are passed only when short, whole in the
// buffer, and wanted passed, across CR, LF and CR LF at block edges.
TEST(LineReader, PassingLinesDeliversTheOthersAsNextDoes) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; ++round) {
    std::string input;
    const char alphabet[] = "ab,\r\n\r\n";
    const std::size_t size = rng() % 2 == 0 ? rng() % 200 : 1 + rng() % 600000;
    while (input.size() < size) {
      int len = static_cast<int>(rng() % 50 == 0 ? rng() % 3000 : rng() % 12);
      for (int i = 0; i < len; ++i) input.push_back(alphabet[rng() % 7]);
    }
    const std::size_t keep = 1 + rng() % 100;
    // Lines that hold "a" first are passed when they can be.
    auto pass = [](std::string_view line) { return !line.empty() && line[0] == 'a'; };

    std::stringbuf plain_source(input);
    std::vector<char> plain_scratch;
    LineReader plain(plain_source, plain_scratch, keep);
    std::stringbuf source(input);
    std::vector<char> scratch;
    LineReader passing(source, scratch, keep);
    for (;;) {
      passing.PassLines(pass);
      const bool more = passing.Next();
      // The plain reader catches up: every line it has before (after the
      // last, when the input has ended) must be one that could be passed.
      const std::uint64_t next_line = more ? passing.line_number() : UINT64_MAX;
      bool plain_more = plain.Next();
      while (plain_more && plain.line_number() < next_line) {
        ASSERT_TRUE(plain.length() < keep && pass(plain.text())) << round;
        plain_more = plain.Next();
      }
      ASSERT_EQ(more, plain_more) << round;
      if (!more) break;
      ASSERT_EQ(passing.line_number(), plain.line_number()) << round;
      ASSERT_EQ(passing.text(), plain.text()) << round;
      ASSERT_EQ(passing.length(), plain.length()) << round;
      ASSERT_EQ(passing.dropped_has_comma(), plain.dropped_has_comma()) << round;
    }
  }
}

}  // namespace
}  // namespace nolvar
