#include "folder_listing.h"

#include <algorithm>
#include <utility>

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

}  // namespace

std::vector<std::filesystem::path> ListDataFolder(const std::filesystem::path& folder,
                                                  ListPattern pattern, std::error_code& ec) {
  std::vector<NativeString> names;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    NativeString name = it->path().filename().native();
    bool wanted = EndsWithFolded(name, ".csv") ||
                  (pattern == ListPattern::kXmlAndCsv && EndsWithFolded(name, ".xml"));
    if (!wanted) continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;  // follows links; broken ones fail
    names.push_back(std::move(name));
  }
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
  std::sort(names.begin(), names.end(), NameLess);
  std::vector<std::filesystem::path> paths;
  paths.reserve(names.size());
  for (NativeString& name : names) paths.emplace_back(std::move(name));
  return paths;
}

}  // namespace nolvar
