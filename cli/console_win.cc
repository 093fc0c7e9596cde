#include "cli/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cwchar>
#include <vector>

#include <shellapi.h>  // after windows.h

#include "cli/program_name.h"

namespace nolvar {
namespace {

std::string WideToUtf8(const wchar_t* wide) {
  int length = static_cast<int>(std::wcslen(wide));
  if (length == 0) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), size, nullptr, nullptr);
  return text;
}

// The process's arguments as UTF-8, argv[0] included.
std::vector<std::string> Utf8Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {ProgramName()};
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(WideToUtf8(wide[i]));
  LocalFree(wide);
  return args;
}

// While it lives, stdout and stderr show UTF-8 text correctly where they are
// a console: the console's output code page is UTF-8, and those streams are
// binary and fully buffered so that the CRT hands each flushed message to
// the console whole and unchanged (in text mode some CRTs, Wine's among
// them, re-encode console output byte by byte). Restores the console's code
// page at the end and on Ctrl+C, since the console belongs to the shell.
// Output that is redirected is left alone: UTF-8 bytes with CRLF line ends.
class Utf8Console {
 public:
  Utf8Console() {
    for (std::FILE* stream : {stdout, stderr}) {
      DWORD mode;
      HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
      if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) continue;
      if (!switched_) {
        saved_code_page_ = GetConsoleOutputCP();
        switched_ = SetConsoleOutputCP(CP_UTF8) != 0;
        if (!switched_) return;
        SetConsoleCtrlHandler(RestoreOnBreak, TRUE);
      }
      _setmode(_fileno(stream), _O_BINARY);
      std::setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    }
  }
  ~Utf8Console() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (switched_) {
      SetConsoleCtrlHandler(RestoreOnBreak, FALSE);
      SetConsoleOutputCP(saved_code_page_);
    }
  }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  static BOOL WINAPI RestoreOnBreak(DWORD /*event*/) {
    SetConsoleOutputCP(saved_code_page_);
    return FALSE;  // the default handler still ends the process
  }

  static inline UINT saved_code_page_ = 0;
  bool switched_ = false;
};

}  // namespace

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

std::filesystem::path ArgPath(const std::string& arg) {
  return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
}

int RunInConsole(int /*argc*/, char** /*argv*/, int (*run)(int argc, char** argv)) {
  Utf8Console console;
  std::vector<std::string> args = Utf8Arguments();
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return run(static_cast<int>(args.size()), argv.data());
}

}  // namespace nolvar
