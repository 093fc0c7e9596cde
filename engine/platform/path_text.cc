/*
 * Builds and compares paths as native text: FolderPrefix makes a folder end in one separator,
 * JoinName appends a name to that text without resolving it, and NameBytes gives a byte view of a
 * name for tests that look only at ASCII.
 */
#include "engine/platform/path_text.h"

#include <system_error>
#include <type_traits>

namespace nolvar {

std::filesystem::path::string_type FolderPrefix(const std::filesystem::path& folder) {
  std::filesystem::path::string_type text = folder.native();
  bool ends_in_separator =
      !text.empty() &&
      (text.back() == std::filesystem::path::preferred_separator || text.back() == '/');
  // A root such as "/" already ends in a separator and stays as it is, while "data" gains one.
  if (!ends_in_separator) text += std::filesystem::path::preferred_separator;
  return text;
}

std::filesystem::path JoinName(const std::filesystem::path& folder,
                               const std::filesystem::path& name) {
  return std::filesystem::path(FolderPrefix(folder) + name.native());
}

std::string_view NameBytes(const std::filesystem::path& name, std::string& scratch) {
  if constexpr (sizeof(std::filesystem::path::value_type) == 1) {
    return std::string_view(reinterpret_cast<const char*>(name.c_str()), name.native().size());
  } else {
    scratch.clear();
    for (auto unit : name.native()) {
      auto code = static_cast<std::make_unsigned_t<decltype(unit)>>(unit);
      // On Windows, "é.csv" becomes 0x80 then ".csv": one byte per unit keeps every ASCII
      // character at its position.
      scratch.push_back(code < 0x80 ? static_cast<char>(unit) : '\x80');
    }
    return scratch;
  }
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool SamePathText(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const std::filesystem::path full_a = std::filesystem::absolute(a, ec).lexically_normal();
  const std::filesystem::path full_b = std::filesystem::absolute(b, ec).lexically_normal();
  // Text only, no link followed: two paths that reach one file through a link read as different.
  return full_a == full_b;
}

std::string PathToUtf8(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace nolvar
