/*
 * Tests the two comma splitters by calling them on fixed arrays of strings and checking both the
 * returned value and every slot. Get_Items writes one slot per field and drops line breaks inside
 * fields. It returns the field count, or 2 with the first two slots emptied when the fields
 * outnumber the slots or the line is over 32767 characters. Get_Items2 fills only the first two
 * slots and returns whether they fit.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/format/splitters.h"

namespace nolvar {
namespace {

TEST(GetItems, SplitsAtEveryCommaAndDropsLineBreaks) {
  const struct {
    std::string line;
    int count;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,,b", 3, {"a", "", "b"}},
      {"", 1, {""}},
      {"a,", 2, {"a", ""}},
      {",", 2, {"", ""}},
      {" a , b ", 2, {" a ", " b "}},
      {"a\nb,c\rd", 2, {"ab", "cd"}},
      {"\"x,y\"", 2, {"\"x", "y\""}},
      {"0,1,2,3,4,5,6,7,8,9,10", 11, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
  };
  for (const auto& c : cases) {
    // Prefilling with "old" lets the checks tell slots the call wrote from slots it left alone.
    std::array<std::string, 11> item;
    item.fill("old");
    EXPECT_EQ(Get_Items(c.line, item), c.count) << c.line;
    for (std::size_t j = 0; j < c.fields.size(); ++j) EXPECT_EQ(item[j], c.fields[j]) << c.line;
    // Slots past the field count must still read "old", so a split writes only as many slots as it
    // finds.
    for (std::size_t j = c.fields.size(); j < item.size(); ++j) EXPECT_EQ(item[j], "old") << c.line;
  }
}

TEST(GetItems, TooManyFieldsEmptiesTheFirstTwoSlots) {
  std::array<std::string, 4> item;
  // Five fields into four slots: slots 2 and 3 keep "c" and "d" written before the overflow, while
  // slots 0 and 1 are emptied.
  EXPECT_EQ(Get_Items("a,b,c,d,e", item), 2);
  EXPECT_EQ(item, (std::array<std::string, 4>{"", "", "c", "d"}));

  std::array<std::string, 11> slots;
  EXPECT_EQ(Get_Items("W,2011,07,08,10,01,49,7,8,9,10,11", slots), 2);
  EXPECT_EQ(slots[1], "");
  EXPECT_EQ(slots[2], "07");
  EXPECT_EQ(slots[10], "10");
}

TEST(GetItems, LineLongerThan32767Fails) {
  std::array<std::string, 4> item{"x", "y", "z", "w"};
  std::string fits(32767, 'a');
  // 32767 characters is the longest line accepted, as a single field of that length.
  EXPECT_EQ(Get_Items(fits, item), 1);
  EXPECT_EQ(item[0].size(), 32767u);

  item = {"x", "y", "z", "w"};
  // One character more fails the same way as too many fields, and slots 2 and 3 keep their old
  // text.
  EXPECT_EQ(Get_Items(std::string(32768, 'a'), item), 2);
  EXPECT_EQ(item, (std::array<std::string, 4>{"", "", "z", "w"}));
}

TEST(GetItems2, TakesTheFirstTwoFields) {
  const struct {
    std::string line;
    bool ok;
    std::string first, second;
  } cases[] = {
      {"5,6,7", true, "5", "6"},
      {"5,6", true, "5", ""},
      {",6,7", true, "", ""},
      {"56", true, "", ""},
      {"", true, "", ""},
      {"5,,7", true, "5", ""},
      {"5\n,6\n,", true, "5\n", "6\n"},
      {std::string(32764, '1') + ",2,", true, std::string(32764, '1'), "2"},
      {std::string(32767, '1') + ",2,", false, "", ""},
      {"5," + std::string(32764, '2') + ",", true, "5", std::string(32764, '2')},
      // The first field is stored before the second comma is found too far.
      {"5," + std::string(32765, '2') + ",", false, "5", ""},
      {std::string(32766, '1') + ",2,", false, std::string(32766, '1'), ""},
      {"," + std::string(40000, '2') + ",", true, "", ""},
  };
  for (const auto& c : cases) {
    std::array<std::string, 11> item;
    item.fill("old");
    EXPECT_EQ(Get_Items2(c.line, item), c.ok) << c.line.size();
    EXPECT_EQ(item[0], c.first) << c.line.size();
    EXPECT_EQ(item[1], c.second) << c.line.size();
    // Every case leaves slot 2 untouched, so Get_Items2 never writes past the second slot.
    EXPECT_EQ(item[2], "old");
  }
}

}  // namespace
}  // namespace nolvar
