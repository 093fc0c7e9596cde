// Parameter and resume files hold paths in the ANSI code page, the one the
// Windows "A" functions and older programs use (932 on Japanese systems).
// The standard library has no conversion to it that a library can rely on:
// std::wcstombs follows the C locale, which stays "C" unless the program
// switches it process-wide with setlocale, and setlocale(LC_CTYPE, "")
// picks the user's locale, which may differ from the system's ANSI code
// page; path::string() is UTF-8 under MinGW and ANSI under MSVC. So the
// Windows conversion calls the code-page functions directly, here only.
#include "params/narrow_text.h"

#include <windows.h>

namespace nolvar {

std::string PathToNarrow(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return std::string();
  // No best fit: a character the code page lacks becomes '?', which no file
  // name holds, instead of a look-alike ("é" as "e") that could name
  // another folder.
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  const int length = static_cast<int>(wide.size());
  int size = WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, flags, wide.data(), length, text.data(), size, nullptr, nullptr);
  return text;
}

std::filesystem::path NarrowToPath(const std::string& text) {
  if (text.empty()) return std::filesystem::path();
  const int length = static_cast<int>(text.size());
  int size = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return std::filesystem::path();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size);
  return std::filesystem::path(std::move(wide));
}

}  // namespace nolvar
