// nolvar-convert: converts a folder of measurement files into one table
// from the command line, with the same engine and files as the window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "cli/batch_options.h"
#include "cli/console_sink.h"
#include "cli/interrupt.h"
#include "engine/conversion.h"
#include "engine/defaults.h"
#include "engine/error_text.h"
#include "engine/folder_listing.h"
#include "engine/path_text.h"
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

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void Say(const std::string& text) {
  std::fprintf(stderr, "nolvar-convert: %s\n", text.c_str());
  std::fflush(stderr);
}

// A path from a command-line argument (native bytes; UTF-8 on Windows).
std::filesystem::path ArgPath(const std::string& arg) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
#else
  return std::filesystem::path(arg);
#endif
}

// Splits the --freq list into the boxes: an empty item is a blank box,
// missing items are blank boxes. Returns false for more items than boxes.
bool SplitFreqList(const std::string& list, FreqBoxes& boxes) {
  boxes.fill("");
  std::size_t begin = 0;
  for (int i = 0;; ++i) {
    std::size_t comma = list.find(',', begin);
    if (i == kFreqSlots) return false;
    boxes[i] = list.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
    if (comma == std::string::npos) return true;
    begin = comma + 1;
  }
}

// CLI11 takes "--name=" as a missing value; the converter takes it as an
// empty one, like "--name ''". Returns the arguments with such items split.
std::vector<std::string> SplitEmptyValues(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 3 && a.starts_with("--") && a.back() == '=' && a.find('=') == a.size() - 1) {
      args[i].pop_back();
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::string());
      ++i;
    }
  }
  return args;
}

struct Args {
  std::string folder, start, end, freq, out, params, save_params;
  unsigned jobs = 0;
};

int Run(int argc, char** argv) {
  CLI::App app("測定ファイルのフォルダを1つの表(ConvFile\\<名前>.csv)に変換します。",
               "nolvar-convert");
  app.get_formatter()->label("Usage", "使い方");
  app.get_formatter()->label("OPTIONS", "オプション");
  app.get_formatter()->label("REQUIRED", "必須");
  app.get_formatter()->label("TEXT", "文字列");
  app.get_formatter()->label("UINT", "整数");
  app.option_defaults()->group("オプション");
  app.set_help_flag("-h,--help", "この説明を表示して終了する")->group("オプション");
  app.set_version_flag("--version", std::string(kVersionTag), "版数を表示して終了する")
      ->group("オプション");

  Args args;
  auto* folder = app.add_option("--folder", args.folder, "測定ファイルのフォルダ");
  auto* start =
      app.add_option("--start", args.start,
                     "開始時刻 YYYYMMDDhhmmss (既定: " + std::string(kDefaultStartText) + ")");
  auto* end = app.add_option(
      "--end", args.end, "終了時刻 YYYYMMDDhhmmss (既定: " + std::string(kDefaultEndText) + ")");
  auto* freq =
      app.add_option("--freq", args.freq,
                     "周波数(kHz)をカンマ区切りで枠の順に最大20個。空の項目と省略した項目は空欄 "
                     "(既定: 画面の初期値 1952008～1952017)");
  auto* out =
      app.add_option("--out", args.out,
                     "出力ファイル名称 (.csv なし、既定: " + std::string(kDefaultOutName) + ")");
  app.add_option("--jobs", args.jobs, "読み込みスレッド数 (0 = CPU数、1 = 逐次、既定: 0)");
  auto* params =
      app.add_option("--params", args.params,
                     "パラメタファイルからフォルダ・時刻・周波数を読む (他のオプションが優先)");
  app.add_option("--save-params", args.save_params,
                 "使用する設定をパラメタファイルに格納してから変換する");
  std::vector<std::string> split = SplitEmptyValues(argc, argv);
  std::vector<char*> split_argv;
  for (std::string& a : split) split_argv.push_back(a.data());
  try {
    app.parse(static_cast<int>(split_argv.size()), split_argv.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    Say(e.what());
    std::fprintf(stderr, "使い方は nolvar-convert --help を参照してください。\n");
    return kExitUsage;
  }

  BatchOptions options;
  options.start = kDefaultStartText;
  options.end = kDefaultEndText;
  options.freq = DefaultFreqTexts();
  options.out_name = kDefaultOutName;
  options.jobs = args.jobs;
  BatchParamView view(options);

  if (params->count() > 0) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(ArgPath(args.params), ec)) {
      Say("パラメタファイルがありません！ " + args.params);
      return kExitFailed;
    }
    ReadParamFile(ArgPath(args.params), view);
    if (view.drive_failed()) {
      Say("ドライバがありません！");
      return kExitFailed;
    }
    if (view.folder_failed()) {
      Say("フォルダがありません！");
      return kExitFailed;
    }
  }
  if (folder->count() > 0) options.folder = ArgPath(args.folder);
  if (start->count() > 0) options.start = args.start;
  if (end->count() > 0) options.end = args.end;
  if (out->count() > 0) options.out_name = ArgPath(args.out);
  if (freq->count() > 0 && !SplitFreqList(args.freq, options.freq)) {
    Say("--freq に指定できる周波数は20個までです");
    return kExitUsage;
  }
  if (options.folder.empty()) {
    Say("--folder (または --params) でフォルダを指定してください");
    return kExitUsage;
  }

  std::error_code ec;
  std::vector<std::filesystem::path> names =
      ListDataFolder(options.folder, ListPattern::kXmlAndCsv, ec);
  if (ec) {
    Say("フォルダがありません！");
    return kExitFailed;
  }
  std::error_code reason;
  if (!args.save_params.empty() && !WriteParamFile(ArgPath(args.save_params), view, reason)) {
    Say("パラメタファイルを格納できません！ " + args.save_params + ": " + ErrorText(reason));
    return kExitFailed;
  }

  ConvertRequest request;
  request.StartText = options.start;
  request.EndText = options.end;
  request.FreqTexts = options.freq;
  request.OutName = options.out_name;
  request.DataFolder = options.folder;
  request.FileNames = std::move(names);

  ConsoleSink sink(stderr, IsTerminal(stderr));
  RunOptions run_options;
  run_options.jobs = options.jobs;
  if (RunConversion(request, sink, run_options) != RunOutcome::kDone) return kExitFailed;

  std::printf("%s\n", PathToUtf8(TablePath(options.folder, options.out_name)).c_str());
  return kExitDone;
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
