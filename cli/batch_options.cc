#include "cli/batch_options.h"

#include <system_error>

#include "engine/defaults.h"
#include "engine/folder_listing.h"
#include "params/drive_text.h"
#include "params/narrow_text.h"
#include "params/param_file.h"

namespace nolvar {
namespace {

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

}  // namespace

std::optional<Refusal> ResolveOptions(const CommandLine& line, BatchOptions& options) {
  ConvertRequest& request = options.request;
  request.StartText = kDefaultStartText;
  request.EndText = kDefaultEndText;
  request.FreqTexts = DefaultFreqTexts();
  request.OutName = kDefaultOutName;
  options.parallel = {line.jobs, line.io_depth};

  if (line.params.given) {
    const std::filesystem::path path = ArgPath(line.params.value);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      return Refusal{"パラメタファイルがありません！ " + line.params.value, kExitFailed};
    }
    BatchParamView view(options);
    ReadParamFile(path, view);
    if (view.drive_failed()) return Refusal{"ドライバがありません！", kExitFailed};
    if (view.folder_failed()) return Refusal{"フォルダがありません！", kExitFailed};
  }
  if (line.folder.given) request.DataFolder = ArgPath(line.folder.value);
  if (line.start.given) request.StartText = line.start.value;
  if (line.end.given) request.EndText = line.end.value;
  if (line.out.given) request.OutName = ArgPath(line.out.value);
  if (line.freq.given && !SplitFreqList(line.freq.value, request.FreqTexts)) {
    return Refusal{"--freq に指定できる周波数は20個までです", kExitUsage};
  }
  if (request.DataFolder.empty()) {
    return Refusal{"--folder (または --params) でフォルダを指定してください", kExitUsage};
  }

  std::error_code ec;
  request.FileNames = ListDataFolder(request.DataFolder, ListPattern::kXmlAndCsv, ec);
  if (ec) return Refusal{"フォルダがありません！", kExitFailed};
  return std::nullopt;
}

std::string BatchParamView::GetDrive() {
  return options_.drive.empty() ? DriveOf(options_.request.DataFolder) : options_.drive;
}

bool BatchParamView::SetDrive(const std::string& drive) {
  drive_failed_ = DriveRoot(drive).empty();
  if (!drive_failed_) options_.drive = drive;
  return !drive_failed_;
}

std::string BatchParamView::GetFolder() {
  const std::filesystem::path& folder = options_.request.DataFolder;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(folder, ec).lexically_normal();
  if (ec) full = folder;
  if (!full.has_filename() && full != full.root_path()) full = full.parent_path();
  return PathToNarrow(full);
}

bool BatchParamView::SetFolder(const std::string& folder) {
  std::filesystem::path path = NarrowToPath(folder);
  std::error_code ec;
  folder_failed_ = !std::filesystem::is_directory(path, ec);
  if (!folder_failed_) options_.request.DataFolder = path;
  return !folder_failed_;
}

std::string BatchParamView::GetTimeText(int k) {
  return k == 0 ? options_.request.StartText : options_.request.EndText;
}

void BatchParamView::SetTimeText(int k, const std::string& text) {
  (k == 0 ? options_.request.StartText : options_.request.EndText) = text;
}

std::string BatchParamView::GetFreqText(int i) { return options_.request.FreqTexts[i]; }

void BatchParamView::SetFreqText(int i, const std::string& text) {
  options_.request.FreqTexts[i] = text;
}

}  // namespace nolvar
