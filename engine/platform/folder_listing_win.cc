#include "engine/platform/folder_listing_system.h"

#include <windows.h>

namespace nolvar {
namespace {

using NativeString = std::filesystem::path::string_type;

// Calls `take(name, attributes)` for every entry of `folder` but "." and
// "..". One FindFirstFileExW listing brings every entry's attributes with
// its name, so a folder on a network share costs its listing's round trips
// and not one more per entry, as a status query of each would.
template <typename Take>
void ForEachEntry(const std::filesystem::path& folder, std::error_code& ec, Take take) {
  NativeString pattern = folder.native();
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A drive root without entries has not even "." to find.
    if (error != ERROR_FILE_NOT_FOUND) ec.assign(static_cast<int>(error), std::system_category());
    return;
  }
  do {
    const wchar_t* name = data.cFileName;
    if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
    take(NativeString(name), data.dwFileAttributes);
  } while (FindNextFileW(find, &data));
  DWORD error = GetLastError();
  FindClose(find);
  if (error != ERROR_NO_MORE_FILES) ec.assign(static_cast<int>(error), std::system_category());
}

// Whether the entry `name` of `folder` with these attributes is a folder
// (`want_folder`) or a regular file; a link is followed, a broken one is
// neither.
bool IsKind(const std::filesystem::path& folder, const NativeString& name, DWORD attributes,
            bool want_folder) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    std::error_code type_ec;
    const std::filesystem::file_status st = std::filesystem::status(folder / name, type_ec);
    return want_folder ? std::filesystem::is_directory(st) : std::filesystem::is_regular_file(st);
  }
  return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == want_folder;
}

}  // namespace

void CollectNames(const std::filesystem::path& folder, ListPattern pattern,
                  std::vector<std::filesystem::path>& names, std::error_code& ec) {
  ForEachEntry(folder, ec, [&](NativeString&& name, DWORD attributes) {
    if (ListingWants(name, pattern) && IsKind(folder, name, attributes, false)) {
      names.emplace_back(std::move(name));
    }
  });
}

void CollectSubfolders(const std::filesystem::path& folder,
                       std::vector<std::filesystem::path>& names, std::error_code& ec) {
  ForEachEntry(folder, ec, [&](NativeString&& name, DWORD attributes) {
    if (IsKind(folder, name, attributes, true)) names.emplace_back(std::move(name));
  });
}

}  // namespace nolvar
