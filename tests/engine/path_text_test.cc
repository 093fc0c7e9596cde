#include "engine/platform/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace nolvar {
namespace {

#ifndef _WIN32
// Names are bytes here: each one that is not part of a UTF-8 character is
// escaped, and so is the backslash, so that no name reads as another's.
TEST(PathToVisibleUtf8, EscapesWhatIsNotUtf8AndTheBackslash) {
  const struct {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"ASCII", "20110708100000.csv", "20110708100000.csv"},
      {"UTF-8 of two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80",
       "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"},
      {"a byte that starts nothing", "a\xFF.csv", "a\\xFF.csv"},
      {"a lone continuation byte", "\x80", "\\x80"},
      {"Shift_JIS", "\x93\xFA\x96\x7B", "\\x93\\xFA\\x96{"},
      {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
      {"an overlong three-byte form", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"a UTF-16 surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"a character cut short at the end", "x\xE6\x97", "x\\xE6\\x97"},
      {"a character cut short by another",
       "\xE6"
       "a",
       "\\xE6a"},
      {"a backslash", "a\\xFF", "a\\\\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PathToVisibleUtf8(std::filesystem::path(c.name)), c.shown);
  }
}
#else
// Names are UTF-16 here: an unpaired surrogate is escaped; a backslash is
// a separator, never part of a name.
TEST(PathToVisibleUtf8, EscapesUnpairedSurrogates) {
  EXPECT_EQ(PathToVisibleUtf8(std::filesystem::path(L"a\u00E9\u65E5\U0001F600.csv")),
            "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80.csv");
  EXPECT_EQ(PathToVisibleUtf8(std::filesystem::path(std::wstring{L'a', wchar_t(0xD800), L'b'})),
            "a\\uD800b");
  EXPECT_EQ(
      PathToVisibleUtf8(std::filesystem::path(std::wstring{wchar_t(0xDC00), wchar_t(0xD83D)})),
      "\\uDC00\\uD83D");
  EXPECT_EQ(PathToVisibleUtf8(std::filesystem::path(L"C:\\data\\x.csv")), "C:\\data\\x.csv");
}
#endif

}  // namespace
}  // namespace nolvar
