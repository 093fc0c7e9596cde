#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <optional>

#include "cli/option_parsing.h"
#include "cli/option_values.h"
#include "cli/program_name.h"
#include "engine/defaults.h"

namespace nolvar {
namespace {

// Reads the options that are not free text into `line`. Returns the message
// of the first one that is refused.
std::optional<std::string> CheckValues(CommandLine& line, const CommandLine::Text& jobs,
                                       const CommandLine::Text& io_depth,
                                       const CommandLine::Text& interval) {
  std::optional<std::string> problem;
  if (jobs.given) problem = ReadCount("--jobs", jobs.value, line.jobs);
  if (!problem && io_depth.given) problem = ReadCount("--io-depth", io_depth.value, line.io_depth);
  if (!problem && interval.given) {
    if (!line.follow) return "--interval は --follow と一緒に指定してください";
    problem = ReadInterval("--interval", interval.value, line.interval);
  }
  if (!problem && line.start.given) problem = CheckTimeText("--start", line.start.value);
  if (!problem && line.end.given) problem = CheckTimeText("--end", line.end.value);
  if (!problem && line.report.given) problem = CheckFileName("--report", line.report.value);
  if (!problem && line.save_params.given) {
    problem = CheckFileName("--save-params", line.save_params.value);
  }
  return problem;
}

}  // namespace

int ReadCommandLine(int argc, char** argv, CommandLine& line) {
  const std::string table = std::string("ConvFile") +
                            static_cast<char>(std::filesystem::path::preferred_separator) +
                            "<名前>.csv";
  CLI::App app("測定ファイルのフォルダを1つの表(" + table + ")に変換します。", ProgramName());
  SetUpApp(app);

  const std::string out_help =
      "出力ファイル名称 (.csv なし、既定: " + std::string(kDefaultOutName) + ")";
  // The counts and the interval are read as texts too, so that their
  // messages are the converter's own.
  CommandLine::Text jobs, io_depth, interval;
  const GivenTexts given = AddTextOptions(
      app,
      {
          FolderOption(&line.folder),
          StartOption(&line.start),
          EndOption(&line.end),
          {"--freq", &line.freq,
           "周波数(kHz)をカンマ区切りで枠の順に最大20個。空の項目と省略した項目は空欄 "
           "(既定: 画面の初期値 1952008～1952017)",
           "文字列"},
          {"--out", &line.out, out_help, "文字列"},
          JobsOption(&jobs),
          IoDepthOption(&io_depth),
          {"--params", &line.params,
           "パラメタファイルからフォルダ・時刻・周波数を読む (他のオプションが優先)", "文字列"},
          {"--save-params", &line.save_params,
           "使用する設定をパラメタファイルに格納してから変換する", "文字列"},
          {"--report", &line.report, "各ファイルがどうなったか(値がない理由も)をCSVファイルに書く",
           "文字列"},
          {"--interval", &interval, "--follow の間隔(秒、0.01～86400、既定: 10)", "秒数"},
      });
  app.add_flag("--follow", line.follow,
               "変換の後も、一定の間隔でフォルダに加わったファイルを表に加え続ける。"
               "取り込んだファイルは毎回確かめ直す(それに間隔の1/10より長くかかるときは、"
               "新しい1,000個を毎回、すべてを数回に1回)");

  if (int status = ParseArguments(app, argc, argv, given); status >= 0) return status;
  if (std::optional<std::string> problem = CheckValues(line, jobs, io_depth, interval)) {
    return UsageError(*problem);
  }
  return -1;
}

}  // namespace nolvar
