// The entry point of nolvar-occupancy on Windows. As nolvar-convert's: the
// arguments are taken from the wide command line as UTF-8, and a console
// shows the program's UTF-8 text while it runs.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include <shellapi.h>  // after windows.h

#include "cli/interrupt.h"
#include "cli/occupancy_main.h"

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
  if (wide == nullptr) return {"nolvar-occupancy"};
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(WideToUtf8(wide[i]));
  LocalFree(wide);
  return args;
}

// While it lives, a console shows stdout's and stderr's UTF-8 text: its
// output code page is UTF-8 and those streams are binary and fully
// buffered, so that each flushed message reaches it whole. Restores the
// console's code page at the end and on Ctrl+C. Redirected output is left
// alone.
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
}  // namespace nolvar

int main() {
  // Before the console's code page is switched: that switch's own handler,
  // set later, runs first and restores the code page.
  nolvar::EndCleanlyWhenStopped();
  int status;
  {
    nolvar::Utf8Console console;
    std::vector<std::string> args = nolvar::Utf8Arguments();
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    status = nolvar::RunOccupancyGuarded(static_cast<int>(args.size()), argv.data());
  }
  return status;
}
