// nolvar-occupancy: how busy a band is, from a folder of measurement files,
// written as three tables beside the converter's (ConvFile).
#include <array>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "cli/batch_options.h"
#include "cli/console.h"
#include "cli/console_sink.h"
#include "cli/interrupt.h"
#include "cli/occupancy_command_line.h"
#include "cli/program_name.h"
#include "engine/format/file_names.h"
#include "engine/format/numbers.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/error_text.h"
#include "engine/platform/path_text.h"
#include "engine/spectrum/occupancy_scan.h"
#include "engine/spectrum/occupancy_tables.h"

namespace nolvar {
namespace {

constexpr std::array<const char*, 3> kSuffixes = {"-frequency.csv", "-recording.csv",
                                                  "-exceedance.csv"};

// The three outputs: NAME-frequency.csv and so on in the data folder's
// ConvFile, or beside NAME when it has a folder part.
std::array<std::filesystem::path, 3> OutputPaths(const std::filesystem::path& folder,
                                                 const std::filesystem::path& name) {
  const std::filesystem::path base =
      name.has_parent_path() ? name : JoinName(TableFolder(folder), name);
  std::array<std::filesystem::path, 3> paths;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    paths[i] = base;
    paths[i] += kSuffixes[i];
  }
  return paths;
}

// Shows the scan's progress through the converter's console sink.
class ScanProgress : public SpectrumProgress {
 public:
  explicit ScanProgress(ConsoleSink& sink) : sink_(sink) {}
  void FilesDone(std::size_t done, std::size_t total) override {
    sink_.SetEntry(done, total);
    sink_.SetProgress(total == 0 ? 100.0f : 100.0f * static_cast<float>(done) / total);
  }

 private:
  ConsoleSink& sink_;
};

// The scan's request from the resolved options.
OccupancyRequest RequestOf(const OccupancyLine& line, BatchOptions& options) {
  OccupancyRequest request;
  request.data_folder = options.request.DataFolder;
  request.names = std::move(options.request.FileNames);
  request.start_text = options.request.StartText;
  request.end_text = options.request.EndText;
  request.low_khz = line.low_khz;
  request.high_khz = line.high_khz;
  request.threshold = line.threshold_value;
  request.interval = line.interval_value;
  request.channels = line.channel_plan;
  request.limit_centi = line.limit_centi;
  request.parallel = options.parallel;
  return request;
}

int Run(int argc, char** argv) {
  OccupancyLine line;
  if (int status = ReadOccupancyLine(argc, argv, line); status >= 0) return status;
  // The folder, the times and the parameter file as nolvar-convert takes them.
  CommandLine convert_line;
  convert_line.folder = line.folder;
  convert_line.start = line.start;
  convert_line.end = line.end;
  convert_line.params = line.params;
  convert_line.jobs = line.jobs;
  convert_line.io_depth = line.io_depth;
  BatchOptions options;
  if (std::optional<Refusal> refusal = ResolveOptions(convert_line, options)) {
    Say(refusal->message);
    return refusal->status;
  }
  if (ParseLeadingNumber(options.request.EndText) < ParseLeadingNumber(options.request.StartText)) {
    Say("時間が逆です！ 終了時刻 " + options.request.EndText + " が開始時刻 " +
        options.request.StartText + " より前です");
    return kExitUsage;
  }
  const std::array<std::filesystem::path, 3> paths = OutputPaths(
      options.request.DataFolder, ArgPath(line.out.given ? line.out.value : kDefaultOccupancyOut));
  OccupancyRequest request = RequestOf(line, options);

  // The outputs' folder and rights are checked before the first file is read.
  if (!line.out.given || !ArgPath(line.out.value).has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directory(TableFolder(request.data_folder), ec);
  }
  std::array<AtomicFile, 3> files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].Open(paths[i])) {
      Say("出力ファイルを作成できません！ " + PathToUtf8(paths[i]) + ": " +
          ErrorText(files[i].error()));
      return kExitFailed;
    }
  }

  ConsoleSink sink(stderr, IsTerminal(stderr));
  sink.SetConvertEnabled(false);  // starts the clock of the files per second
  ScanProgress progress(sink);
  OccupancyScan scan(request);
  const OccupancyResult result = scan.Run(&progress);
  sink.SetStatus("");
  switch (result.outcome) {
    case OccupancyOutcome::kDone:
      break;
    case OccupancyOutcome::kTooManyRows:
      Say("周波数別の表が大きすぎます: " + std::to_string(result.rows) +
          " 行 (区間 × 周波数またはチャネル、" + std::to_string(request.max_rows) +
          " 行まで)。--interval、--low/--high、--start/--end で絞ってください");
      return kExitFailed;
    case OccupancyOutcome::kFolderNotListed:
      Say("フォルダを読めません！ " + PathToUtf8(request.data_folder) + ": " +
          ErrorText(result.error));
      return kExitFailed;
    case OccupancyOutcome::kReversedTimes:
    case OccupancyOutcome::kReversedFreqs:
    case OccupancyOutcome::kCancelled:
      Say("集計を中止しました！");
      return kExitFailed;
  }

  const OccupancyTables tables = OccupancyTableTexts(request, result);
  const std::array<const std::string*, 3> texts = {&tables.frequency, &tables.recording,
                                                   &tables.exceedance};
  // Written together: every file complete on the disk before any replaces
  // its older file.
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].Write(*texts[i]);
    if (!files[i].Prepare()) {
      Say("出力ファイルに書き込めません！ " + PathToUtf8(paths[i]) + ": " +
          ErrorText(files[i].error()));
      return kExitFailed;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].Publish()) {
      Say("出力ファイルに書き込めません！ " + PathToUtf8(paths[i]) + ": " +
          ErrorText(files[i].error()));
      return kExitFailed;
    }
  }
  if (result.undated > 0) {
    Say("名前の時刻が日付でないファイル " + std::to_string(result.undated) +
        " 個は読みませんでした (最初: " + PathToVisibleUtf8(result.first_undated) + ")");
  }
  Say("記録 " + std::to_string(result.read) + "、値のないファイル " +
      std::to_string(result.read - result.with_values) + "、区間 " +
      std::to_string(result.interval_start.size()) + "、限度超過 " +
      std::to_string(result.exceedances.size()));
  for (const std::filesystem::path& path : paths) std::printf("%s\n", PathToUtf8(path).c_str());
  std::fflush(stdout);
  return kExitDone;
}

// Run, with any exception that reaches it (no memory) turned into a message
// and a failure.
int RunGuarded(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // A folder too large for the memory: every level is held until the
    // intervals are summed.
    Say("メモリが足りないため集計を中止しました！ 期間か周波数範囲を狭めてください。");
  } catch (const std::exception& e) {
    Say(std::string("集計を中止しました！: ") + e.what());
  } catch (...) {
    Say("集計を中止しました！");
  }
  return kExitFailed;
}

}  // namespace
}  // namespace nolvar

int main(int argc, char** argv) {
  // First: every message, the stop's included, is prefixed with it.
  nolvar::SetProgramName("nolvar-occupancy");
  // Before RunInConsole switches a Windows console's code page: that
  // switch's own handler, set later, runs first and restores the code page.
  nolvar::EndCleanlyWhenStopped();
  return nolvar::RunInConsole(argc, argv, nolvar::RunGuarded);
}
