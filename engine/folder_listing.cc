#include "engine/folder_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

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

bool Wanted(const NativeString& name, ListPattern pattern) {
  return EndsWithFolded(name, ".csv") ||
         (pattern == ListPattern::kXmlAndCsv && EndsWithFolded(name, ".xml"));
}

#ifdef _WIN32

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

// Appends the bare names of the wanted regular files of `folder` to `names`.
void CollectNames(const std::filesystem::path& folder, ListPattern pattern,
                  std::vector<std::filesystem::path>& names, std::error_code& ec) {
  ForEachEntry(folder, ec, [&](NativeString&& name, DWORD attributes) {
    if (Wanted(name, pattern) && IsKind(folder, name, attributes, false)) {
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

#else

// Calls `take(dir, entry)` for every entry of `folder` but "." and "..".
// The entry's type comes with its name where the file system gives it, so
// a folder on a network share costs its listing's round trips and not one
// more per entry.
template <typename Take>
void ForEachEntry(const std::filesystem::path& folder, std::error_code& ec, Take take) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    ec.assign(errno, std::generic_category());
    return;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) ec.assign(errno, std::generic_category());
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    take(dir, *entry);
  }
  ::closedir(dir);
}

// Whether `entry` of `dir` is of the type `mode` (S_IFREG or S_IFDIR); links
// are followed (broken ones are neither), and some file systems give no
// type with the name.
bool IsKind(DIR* dir, const dirent& entry, unsigned char d_type, mode_t mode) {
  if (entry.d_type == d_type) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st;
  return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0 && (st.st_mode & S_IFMT) == mode;
}

// The same with the system's own calls: directory_iterator builds a full
// path per entry, which costs more than reading the folder itself.
void CollectNames(const std::filesystem::path& folder, ListPattern pattern,
                  std::vector<std::filesystem::path>& names, std::error_code& ec) {
  ForEachEntry(folder, ec, [&](DIR* dir, const dirent& entry) {
    NativeString name = entry.d_name;
    if (Wanted(name, pattern) && IsKind(dir, entry, DT_REG, S_IFREG)) {
      names.emplace_back(std::move(name));
    }
  });
}

void CollectSubfolders(const std::filesystem::path& folder,
                       std::vector<std::filesystem::path>& names, std::error_code& ec) {
  ForEachEntry(folder, ec, [&](DIR* dir, const dirent& entry) {
    if (IsKind(dir, entry, DT_DIR, S_IFDIR)) names.emplace_back(entry.d_name);
  });
}

#endif

}  // namespace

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
