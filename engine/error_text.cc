#include "engine/error_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

// On Windows the system's texts are asked for directly: the standard
// library's come in the ANSI code page, or only in English.

namespace nolvar {
namespace {

class EngineCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "nolvar"; }
  std::string message(int value) const override {
    switch (static_cast<EngineError>(value)) {
      case EngineError::kNotRegularFile:
        return "通常のファイルではありません(デバイス・FIFO・ソケットは置き換えません)";
    }
    return "不明なエラー";
  }
};

}  // namespace

std::error_code make_error_code(EngineError e) {
  static const EngineCategory category;
  return {static_cast<int>(e), category};
}

#ifdef _WIN32

std::string ErrorText(const std::error_code& reason) {
  if (!reason) return std::string();
  if (reason.category() != std::system_category()) return reason.message();
  wchar_t* wide = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, static_cast<DWORD>(reason.value()), 0, reinterpret_cast<wchar_t*>(&wide), 0,
      nullptr);
  while (length > 0 &&
         (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' || wide[length - 1] == L' ')) {
    --length;
  }
  std::string text;
  if (length > 0) {
    const int n = static_cast<int>(length);
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, n, nullptr, 0, nullptr, nullptr);
    if (size > 0) {
      text.resize(static_cast<std::size_t>(size));
      WideCharToMultiByte(CP_UTF8, 0, wide, n, text.data(), size, nullptr, nullptr);
    }
  }
  if (wide != nullptr) LocalFree(wide);
  return text.empty() ? reason.message() : text;
}

bool HeldByAnotherProgram(const std::error_code& reason) {
  return reason.category() == std::system_category() &&
         (reason.value() == ERROR_SHARING_VIOLATION || reason.value() == ERROR_LOCK_VIOLATION);
}

#else

std::string ErrorText(const std::error_code& reason) {
  return reason ? reason.message() : std::string();
}

bool HeldByAnotherProgram(const std::error_code& /*reason*/) { return false; }

#endif

}  // namespace nolvar
