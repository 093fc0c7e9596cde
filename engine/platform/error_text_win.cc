/*
 * Turns Windows reasons into UTF-8 text from the system's own messages, and spots sharing and lock
 * violations.
 */
#include "engine/platform/error_text.h"

#include <windows.h>

// The system's texts are asked for directly: the standard library's come in
// the ANSI code page, or only in English.

namespace nolvar {

std::string ErrorText(const std::error_code& reason) {
  if (!reason) return std::string();
  // Only system codes are looked up by number; other categories keep their own text.
  if (reason.category() != std::system_category()) return reason.message();
  wchar_t* wide = nullptr;
  // The system allocates the buffer, freed with LocalFree below; language 0 lets the system
  // choose.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, static_cast<DWORD>(reason.value()), 0, reinterpret_cast<wchar_t*>(&wide), 0,
      nullptr);
  // System messages end in a line break; trimming it keeps the text on one line.
  while (length > 0 &&
         (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' || wide[length - 1] == L' ')) {
    --length;
  }
  std::string text;
  if (length > 0) {
    const int n = static_cast<int>(length);
    // The first call only measures; with an explicit length no terminating zero is counted.
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, n, nullptr, 0, nullptr, nullptr);
    if (size > 0) {
      text.resize(static_cast<std::size_t>(size));
      WideCharToMultiByte(CP_UTF8, 0, wide, n, text.data(), size, nullptr, nullptr);
    }
  }
  if (wide != nullptr) LocalFree(wide);
  // No system text, or a failed conversion, falls back to the category's message.
  return text.empty() ? reason.message() : text;
}

bool HeldByAnotherProgram(const std::error_code& reason) {
  return reason.category() == std::system_category() &&
         (reason.value() == ERROR_SHARING_VIOLATION || reason.value() == ERROR_LOCK_VIOLATION);
}

}  // namespace nolvar
