// nolvar-convert: converts a folder of measurement files into one table
// from the command line, with the same engine and files as the window.
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/batch_options.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/console_sink.h"
#include "cli/distinct_outputs.h"
#include "cli/follow_rounds.h"
#include "cli/interrupt.h"
#include "cli/program_name.h"
#include "cli/run_report.h"
#include "engine/conversion.h"
#include "engine/follow.h"
#include "engine/platform/path_text.h"
#include "params/param_file.h"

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

int main(int argc, char** argv) {
  // First: every message, the stop's included, is prefixed with it.
  nolvar::SetProgramName("nolvar-convert");
  // Before RunInConsole switches a Windows console's code page: that
  // switch's own handler, set later, runs first and restores the code page.
  nolvar::EndCleanlyWhenStopped();
  return nolvar::RunInConsole(argc, argv, nolvar::RunGuarded);
}
