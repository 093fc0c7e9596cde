#include "engine/file_identity.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include <cerrno>
#endif

namespace nolvar {
namespace {

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// Where the folder cannot be looked at either, the paths themselves decide.
bool SamePathText(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  const std::filesystem::path full_a = std::filesystem::absolute(a, ec).lexically_normal();
  const std::filesystem::path full_b = std::filesystem::absolute(b, ec).lexically_normal();
  return full_a == full_b;
}

}  // namespace

#ifdef _WIN32

namespace {

// The volume and index of the file or folder at `path`, when it exists.
bool FileId(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& id) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool got = GetFileInformationByHandle(h, &id) != 0;
  CloseHandle(h);
  return got;
}

bool SameId(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

std::error_code FollowLinks(const std::filesystem::path& path, std::filesystem::path& target) {
  // The system follows every link when it opens the file; a path that does
  // not open is taken as it stands.
  target = path;
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD n = 0;
  for (;;) {
    n = GetFinalPathNameByHandleW(h, final_path.data(), static_cast<DWORD>(final_path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n < final_path.size()) break;
    final_path.resize(n);
  }
  CloseHandle(h);
  if (n == 0) return std::error_code(static_cast<int>(GetLastError()), std::system_category());
  final_path.resize(n);
  target = final_path;
  return {};
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  BY_HANDLE_FILE_INFORMATION id_a{}, id_b{};
  const bool has_a = FileId(a, id_a), has_b = FileId(b, id_b);
  if (has_a || has_b) return has_a && has_b && SameId(id_a, id_b);
  const std::wstring name_a = a.filename().wstring(), name_b = b.filename().wstring();
  if (CompareStringOrdinal(name_a.c_str(), static_cast<int>(name_a.size()), name_b.c_str(),
                           static_cast<int>(name_b.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION folder_a{}, folder_b{};
  if (FileId(FolderOf(a), folder_a) && FileId(FolderOf(b), folder_b)) {
    return SameId(folder_a, folder_b);
  }
  return SamePathText(FolderOf(a), FolderOf(b));
}

#else

std::error_code FollowLinks(const std::filesystem::path& path, std::filesystem::path& target) {
  target = path;
  for (int links = 0;; ++links) {
    struct stat entry {};
    if (::lstat(target.c_str(), &entry) != 0) {
      return errno == ENOENT ? std::error_code() : std::error_code(errno, std::generic_category());
    }
    if (!S_ISLNK(entry.st_mode)) return {};
    if (links == 40) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    std::error_code reason;
    std::filesystem::path link = std::filesystem::read_symlink(target, reason);
    if (reason) return reason;
    target = target.parent_path() / link;  // an absolute link replaces the whole
  }
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::filesystem::path final_a, final_b;
  if (FollowLinks(a, final_a) || FollowLinks(b, final_b)) return SamePathText(a, b);
  struct stat file_a {
  }, file_b{};
  const bool has_a = ::stat(final_a.c_str(), &file_a) == 0;
  const bool has_b = ::stat(final_b.c_str(), &file_b) == 0;
  if (has_a || has_b) {
    return has_a && has_b && file_a.st_dev == file_b.st_dev && file_a.st_ino == file_b.st_ino;
  }
  if (final_a.filename() != final_b.filename()) return false;
  struct stat folder_a {
  }, folder_b{};
  if (::stat(FolderOf(final_a).c_str(), &folder_a) == 0 &&
      ::stat(FolderOf(final_b).c_str(), &folder_b) == 0) {
    return folder_a.st_dev == folder_b.st_dev && folder_a.st_ino == folder_b.st_ino;
  }
  return SamePathText(final_a, final_b);
}

#endif

}  // namespace nolvar
