// nolvar-convert: converts a folder of measurement files into one table
// from the command line, with the same engine and files as the window.
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/batch_options.h"
#include "cli/command_line.h"
#include "cli/console_sink.h"
#include "cli/distinct_outputs.h"
#include "cli/follow_rounds.h"
#include "cli/interrupt.h"
#include "cli/run_report.h"
#include "engine/conversion.h"
#include "engine/follow.h"
#include "engine/platform/path_text.h"
#include "params/param_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cwchar>

#include <shellapi.h>  // after windows.h
#endif

namespace nolvar {
namespace {

// The files the run writes besides its table: the report of --report and
// the parameter file of --save-params.
std::vector<RunCompanion> Companions(const CommandLine& line, BatchOptions& options) {
  std::vector<RunCompanion> companions;
  if (line.report.given) {
    companions.push_back({ArgPath(line.report.value), "報告ファイルを書き込めません！",
                          [](const std::vector<std::filesystem::path>& names,
                             const RunReport& report) { return ReportText(names, report); }});
  }
  if (line.save_params.given) {
    BatchParamView view(options);
    companions.push_back({ArgPath(line.save_params.value), "パラメタファイルを格納できません！",
                          [text = ParamFileText(view)](const std::vector<std::filesystem::path>&,
                                                       const RunReport&) { return text; }});
  }
  return companions;
}

// Converts, writing the table and its companions together, and prints the
// table's path; then follows the folder when asked.
int Convert(const CommandLine& line, BatchOptions& options) {
  const ConvertRequest& request = options.request;
  const std::filesystem::path table = TablePath(request.DataFolder, request.OutName);
  RunOptions run_options;
  run_options.companions = Companions(line, options);
  std::vector<NamedOutput> outputs = {{"表", table}};
  if (line.report.given) outputs.push_back({"--report", ArgPath(line.report.value)});
  if (line.save_params.given) outputs.push_back({"--save-params", ArgPath(line.save_params.value)});
  if (std::optional<Refusal> refusal = RefuseSharedOutputs(outputs)) {
    Say(refusal->message);
    return refusal->status;
  }

  // Following looks at the files before the first run reads them.
  std::optional<TableFollower> follower;
  if (line.follow) {
    follower.emplace(request, options.parallel, run_options.companions, line.interval);
  }
  ConsoleSink sink(stderr, IsTerminal(stderr));
  RunReport report;
  run_options.parallel = options.parallel;
  run_options.report = &report;
  if (RunConversion(request, sink, run_options) != RunOutcome::kDone) return kExitFailed;
  // From the first complete table on, the user ends following by stopping it.
  if (follower) EndStoppedWith(kExitDone, "追跡を終えました");
  Say(SummaryLine(report, line.report.given));
  std::printf("%s\n", PathToUtf8(table).c_str());
  std::fflush(stdout);
  if (!follower) return kExitDone;
  return FollowRounds(*follower, report, line.interval);
}

int Run(int argc, char** argv) {
  CommandLine line;
  if (int status = ReadCommandLine(argc, argv, line); status >= 0) return status;
  BatchOptions options;
  if (std::optional<Refusal> refusal = ResolveOptions(line, options)) {
    Say(refusal->message);
    return refusal->status;
  }
  return Convert(line, options);
}

// Run, with any exception that reaches it (no memory) turned into a message
// and a failure.
int RunGuarded(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    Say(std::string("変換を中止しました！: ") + e.what());
  } catch (...) {
    Say("変換を中止しました！");
  }
  return kExitFailed;
}

}  // namespace
}  // namespace nolvar

#ifdef _WIN32
// Windows entry point. The narrow argv and the CRT's console output both
// speak the ANSI code page; the converter works in UTF-8 (its messages,
// CLI11, ArgPath), so the arguments are taken from the wide command line
// and the console is switched to UTF-8 while the converter runs.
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
  if (wide == nullptr) return {"nolvar-convert"};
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
    status = nolvar::RunGuarded(static_cast<int>(args.size()), argv.data());
  }
  return status;
}
#else
int main(int argc, char** argv) {
  nolvar::EndCleanlyWhenStopped();
  return nolvar::RunGuarded(argc, argv);
}
#endif
