#include "engine/format/splitters.h"

namespace nolvar {

int Get_Items(std::string_view strl, std::span<std::string> item) {
  auto fail = [&] {
    item[0].clear();
    item[1].clear();
    return 2;
  };
  if (strl.size() > kSplitLimit) return fail();
  std::string acc;
  std::size_t j = 0;
  for (char c : strl) {
    if (c == ',') {
      if (j >= item.size()) return fail();
      item[j++] = std::move(acc);
      acc.clear();
    } else if (c != '\r' && c != '\n') {
      acc.push_back(c);
    }
  }
  if (j >= item.size()) return fail();
  item[j] = std::move(acc);
  return static_cast<int>(j + 1);
}

bool Get_Items2(std::string_view strl, std::span<std::string> item) {
  std::string_view first, second;
  bool ok = SplitFirstTwo(strl, false, first, second);
  item[0] = first;
  item[1] = second;
  return ok;
}

bool SplitFirstTwo(std::string_view line, bool commas_beyond, std::string_view& first,
                   std::string_view& second) {
  first = second = {};
  std::size_t p = line.find(',');
  if (p == std::string_view::npos) return !commas_beyond;
  if (p + 1 > kSplitLimit) return false;
  if (p == 0) return true;
  first = line.substr(0, p);
  std::size_t q = line.find(',', p + 1);
  if (q == std::string_view::npos) return !commas_beyond;
  if (q + 1 > kSplitLimit) return false;
  second = line.substr(p + 1, q - p - 1);
  return true;
}

}  // namespace nolvar
