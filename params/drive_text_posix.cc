#include "params/drive_text.h"

#include <fstream>
#include <string_view>
#include <system_error>

namespace nolvar {
namespace {

// Mount points in /proc/self/mounts write blanks and backslashes as octal
// escapes ("\040").
std::string UnescapeMountPoint(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      int v = 0;
      bool octal = true;
      for (std::size_t j = 1; j <= 3; ++j) {
        char c = text[i + j];
        if (c < '0' || c > '7') octal = false;
        v = v * 8 + (c - '0');
      }
      if (octal) {
        out.push_back(static_cast<char>(v));
        i += 3;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// True when `folder` is `mount` or lies below it.
bool Holds(const std::string& mount, const std::string& folder) {
  if (mount == "/") return !folder.empty() && folder[0] == '/';
  return folder.compare(0, mount.size(), mount) == 0 &&
         (folder.size() == mount.size() || folder[mount.size()] == '/');
}

}  // namespace

std::string DriveOf(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(folder, ec);
  if (ec) full = folder;
  std::string best = "/";
  std::ifstream mounts("/proc/self/mounts");
  std::string device, mount_point, rest;
  const std::string target = full.native();
  while (mounts >> device >> mount_point && std::getline(mounts, rest)) {
    std::string point = UnescapeMountPoint(mount_point);
    if (point.size() > best.size() && Holds(point, target)) best = point;
  }
  return best;
}

std::filesystem::path DriveRoot(const std::string& drive) {
  std::error_code ec;
  if (drive.empty()) return {};
  std::filesystem::path root(drive);
  return std::filesystem::is_directory(root, ec) ? root : std::filesystem::path();
}

}  // namespace nolvar
