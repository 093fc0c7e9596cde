#include "engine/platform/file_identity.h"

#include <windows.h>

#include "engine/platform/final_path_win.h"
#include "engine/platform/path_text.h"

namespace nolvar {
namespace {

// The volume and index of the file or folder at `path`, when it exists.
bool FileId(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& id) {
  HANDLE h = OpenToLookAt(path);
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
  HANDLE h = OpenToLookAt(path);
  if (h == INVALID_HANDLE_VALUE) return {};
  CloseHandle(h);
  return FinalPath(path, target);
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

}  // namespace nolvar
