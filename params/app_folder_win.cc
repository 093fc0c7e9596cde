#include "params/app_folder.h"

#include <cstdlib>

namespace nolvar {
namespace {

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

}  // namespace

std::filesystem::path AppDataRoot() {
  std::filesystem::path root = FromEnv(L"ProgramData");
  return root.empty() ? std::filesystem::path(L"C:\\ProgramData") : root;
}

}  // namespace nolvar
