/*
 * Picks the per-user data root from XDG_DATA_HOME, else HOME/.local/share.
 */
#include "params/app_folder.h"

#include <cstdlib>

namespace nolvar {
namespace {

std::filesystem::path FromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  // A relative path counts as unset, so the next source applies; with neither set, the root is
  // empty.
  return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path AppDataRoot() {
  std::filesystem::path root = FromEnv("XDG_DATA_HOME");
  if (!root.empty()) return root;
  std::filesystem::path home = FromEnv("HOME");
  return home.empty() ? std::filesystem::path() : home / ".local" / "share";
}

}  // namespace nolvar
