#include "engine/platform/folder_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "engine/platform/folder_listing_system.h"

namespace nolvar {
namespace {

using NativeString = std::filesystem::path::string_type;
using Unit = NativeString::value_type;

Unit FoldAscii(Unit c) { return (c >= 'A' && c <= 'Z') ? static_cast<Unit>(c - 'A' + 'a') : c; }

bool EndsWithFolded(const NativeString& name, const char* suffix) {
  std::size_t n = std::char_traits<char>::length(suffix);
  if (name.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (FoldAscii(name[name.size() - n + i]) != static_cast<Unit>(suffix[i])) return false;
  }
  return true;
}

// Compares code units as unsigned, so byte order means byte order.
auto AsUnsigned(Unit c) { return static_cast<std::make_unsigned_t<Unit>>(c); }

bool NameLess(const NativeString& a, const NativeString& b) {
  // Units that are equal as they stand are equal folded too, so only the
  // places where the names differ need folding.
  const std::size_t n = std::min(a.size(), b.size());
  bool same_case = true;
  for (std::size_t i = 0;; ++i) {
    i = static_cast<std::size_t>(std::mismatch(a.begin() + i, a.begin() + n, b.begin() + i).first -
                                 a.begin());
    if (i == n) break;
    auto fa = AsUnsigned(FoldAscii(a[i])), fb = AsUnsigned(FoldAscii(b[i]));
    if (fa != fb) return fa < fb;
    same_case = false;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  if (same_case) return false;  // the very same name
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](Unit x, Unit y) { return AsUnsigned(x) < AsUnsigned(y); });
}

// The first 16 bytes of a name with its units folded, as two big-endian
// words, zero-padded (no name holds a zero unit). Keys that differ order
// their names as NameLess does; only names with equal keys need NameLess.
// Sorting keys is far cheaper than sorting the names themselves.
struct SortKey {
  std::uint64_t high = 0, low = 0;
  std::size_t index = 0;  // of the name in the unsorted list

  SortKey(const NativeString& name, std::size_t i) : index(i) {
    constexpr std::size_t kBits = 8 * sizeof(Unit);
    constexpr std::size_t kUnitsPerWord = 64 / kBits;
    const std::size_t n = std::min(name.size(), 2 * kUnitsPerWord);
    for (std::size_t u = 0; u < n; ++u) {
      std::uint64_t& word = u < kUnitsPerWord ? high : low;
      const std::size_t shift = 64 - kBits * (u % kUnitsPerWord + 1);
      word |= static_cast<std::uint64_t>(AsUnsigned(FoldAscii(name[u]))) << shift;
    }
  }
};

}  // namespace

bool ListingWants(const std::filesystem::path::string_type& name, ListPattern pattern) {
  return EndsWithFolded(name, ".csv") ||
         (pattern == ListPattern::kXmlAndCsv && EndsWithFolded(name, ".xml"));
}

std::vector<std::filesystem::path> ListDataFolder(const std::filesystem::path& folder,
                                                  ListPattern pattern, std::error_code& ec) {
  ec.clear();
  std::vector<std::filesystem::path> names;
  CollectNames(folder, pattern, names, ec);
  if (ec) {
    // Some libraries fail to list an empty drive root ("C:\\" has no "."
    // entry) with "no such file"; an existing folder is then just empty.
    std::error_code dir_ec;
    if (ec == std::errc::no_such_file_or_directory &&
        std::filesystem::is_directory(folder, dir_ec)) {
      ec.clear();
    }
    return {};
  }
  std::vector<SortKey> keys;
  keys.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) keys.emplace_back(names[i].native(), i);
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return NameLess(names[a.index].native(), names[b.index].native());
  });
  // Moves every name to its place in key order, one cycle of the
  // permutation at a time, so that no second list of names is needed.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].index == i) continue;
    std::filesystem::path held = std::move(names[i]);
    for (std::size_t at = i;;) {
      const std::size_t from = keys[at].index;
      keys[at].index = at;  // placed
      if (from == i) {
        names[at] = std::move(held);
        break;
      }
      names[at] = std::move(names[from]);
      at = from;
    }
  }
  return names;
}

std::vector<std::filesystem::path> ListSubfolders(const std::filesystem::path& folder,
                                                  std::error_code& ec) {
  ec.clear();
  std::vector<std::filesystem::path> names;
  CollectSubfolders(folder, names, ec);
  if (ec) names.clear();
  return names;
}

}  // namespace nolvar
