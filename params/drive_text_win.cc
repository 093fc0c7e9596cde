#include "params/drive_text.h"

#include <cctype>
#include <system_error>

namespace nolvar {

std::string DriveOf(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(folder, ec);
  if (ec) full = folder;
  std::wstring root = full.root_name().native();
  if (root.size() == 2 && root[1] == L':' && root[0] < 0x80) {
    return std::string(1, static_cast<char>(std::tolower(static_cast<int>(root[0])))) + ":";
  }
  return std::string();
}

std::filesystem::path DriveRoot(const std::string& drive) {
  std::error_code ec;
  if (drive.size() < 2 || drive[1] != ':' || !std::isalpha(static_cast<unsigned char>(drive[0]))) {
    return {};
  }
  std::filesystem::path root(drive.substr(0, 2) + "\\");
  return std::filesystem::is_directory(root, ec) ? root : std::filesystem::path();
}

}  // namespace nolvar
