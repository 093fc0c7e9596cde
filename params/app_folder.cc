#include "params/app_folder.h"

#include <cstdlib>
#include <system_error>

#include "engine/defaults.h"
#include "engine/platform/path_text.h"

namespace nolvar {
namespace {

#ifdef _WIN32
// The wide environment: the narrow one holds ANSI text, which cannot carry
// every folder name.
std::filesystem::path FromEnv(const wchar_t* name) {
#ifdef _MSC_VER
#pragma warning(suppress : 4996)  // _wdupenv_s is missing from MinGW's msvcrt
#endif
  const wchar_t* value = _wgetenv(name);
  if (value == nullptr || *value == L'\0') return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}
#else
std::filesystem::path FromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}
#endif

}  // namespace

std::filesystem::path AppDataRoot() {
#ifdef _WIN32
  std::filesystem::path root = FromEnv(L"ProgramData");
  return root.empty() ? std::filesystem::path(L"C:\\ProgramData") : root;
#else
  std::filesystem::path root = FromEnv("XDG_DATA_HOME");
  if (!root.empty()) return root;
  std::filesystem::path home = FromEnv("HOME");
  return home.empty() ? std::filesystem::path() : home / ".local" / "share";
#endif
}

std::filesystem::path PrepareAppFolder() {
  std::error_code ec;
  std::filesystem::path root = AppDataRoot();
  if (!root.empty()) {
    std::filesystem::create_directories(root, ec);
    std::filesystem::current_path(root, ec);
  }
  std::filesystem::create_directory("NolvarFileConvert", ec);
  std::filesystem::current_path("NolvarFileConvert", ec);
  std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path() : here;
}

std::filesystem::path ResumeFile(const std::filesystem::path& app_folder) {
  return JoinName(app_folder, std::string("resume_") + kVersionTag + ".txt");
}

}  // namespace nolvar
