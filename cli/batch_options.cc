#include "cli/batch_options.h"

#include <system_error>

#include "cli/console.h"
#include "engine/defaults.h"
#include "engine/platform/error_text.h"
#include "engine/platform/folder_listing.h"
#include "engine/platform/path_text.h"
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

// Why a data folder cannot be listed: "フォルダがありません！" when nothing is
// there, else what is there, with the system's reason (`listing`: the
// listing's own, when the folder was listed).
Refusal FolderRefusal(const std::filesystem::path& folder, const std::error_code& listing) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(folder, ec);
  const std::string text = PathToUtf8(folder);
  if (status.type() == std::filesystem::file_type::not_found) {
    return {"フォルダがありません！", kExitFailed};
  }
  if (ec) return {"フォルダを読めません！ " + text + ": " + ErrorText(ec), kExitFailed};
  if (!std::filesystem::is_directory(status)) {
    return {"フォルダではありません！ " + text, kExitFailed};
  }
  return {"フォルダを読めません！ " + text + (listing ? ": " + ErrorText(listing) : ""),
          kExitFailed};
}

// What the converter says when the parameter file of --params (`name` as
// given) stopped before its end for a reason other than its shortness.
std::optional<Refusal> ParamFileRefusal(const std::string& name, const ParamFileEnd& end,
                                        const BatchParamView& view) {
  const std::string line = std::to_string(end.line) + "行目";
  switch (end.why) {
    case ParamFileEnd::Why::kNotAFile:
      return Refusal{"パラメタファイルがありません！ " + name, kExitFailed};
    case ParamFileEnd::Why::kNotOpened:
      return Refusal{"パラメタファイルを開けません！ " + name + ": " + ErrorText(end.error),
                     kExitFailed};
    case ParamFileEnd::Why::kLineTooLong:
      return Refusal{
          "パラメタファイルを読めません！ " + name + ": " + line + "が長すぎます (1行は1 MiBまで)",
          kExitFailed};
    case ParamFileEnd::Why::kReadError:
      return Refusal{"パラメタファイルを読めません！ " + name + ": " + line +
                         "で読み込みエラー: " + ErrorText(end.error),
                     kExitFailed};
    case ParamFileEnd::Why::kDriveRefused:
      return Refusal{"ドライバがありません！", kExitFailed};
    case ParamFileEnd::Why::kFolderRefused:
      return FolderRefusal(view.refused_folder(), {});
    case ParamFileEnd::Why::kComplete:
    case ParamFileEnd::Why::kShort:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> ResolveOptions(const CommandLine& line, BatchOptions& options) {
  ConvertRequest& request = options.request;
  request.StartText = kDefaultStartText;
  request.EndText = kDefaultEndText;
  request.FreqTexts = DefaultFreqTexts();
  request.OutName = kDefaultOutName;
  options.parallel = {line.jobs, line.io_depth};

  ParamFileEnd params_end;
  if (line.params.given) {
    BatchParamView view(options);
    params_end = ReadParamFile(ArgPath(line.params.value), view);
    if (auto refusal = ParamFileRefusal(line.params.value, params_end, view)) return refusal;
  }
  if (line.folder.given) request.DataFolder = ArgPath(line.folder.value);
  if (line.start.given) request.StartText = line.start.value;
  if (line.end.given) request.EndText = line.end.value;
  if (line.out.given) request.OutName = ArgPath(line.out.value);
  if (line.freq.given && !SplitFreqList(line.freq.value, request.FreqTexts)) {
    return Refusal{"--freq に指定できる周波数は20個までです", kExitUsage};
  }
  if (request.DataFolder.empty()) {
    std::string message = "--folder (または --params) でフォルダを指定してください";
    if (line.params.given && params_end.why == ParamFileEnd::Why::kShort) {
      // The file ended before its folder (line 2).
      message += " (パラメタファイル " + line.params.value + " は" +
                 std::to_string(params_end.line - 1) + "行で終わり、2行目のフォルダがありません)";
    }
    return Refusal{message, kExitUsage};
  }

  std::error_code ec;
  request.FileNames = ListDataFolder(request.DataFolder, ListPattern::kXmlAndCsv, ec);
  if (ec) return FolderRefusal(request.DataFolder, ec);
  return std::nullopt;
}

std::string BatchParamView::GetDrive() {
  return options_.drive.empty() ? DriveOf(options_.request.DataFolder) : options_.drive;
}

bool BatchParamView::SetDrive(const std::string& drive) {
  if (DriveRoot(drive).empty()) return false;
  options_.drive = drive;
  return true;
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
  if (!std::filesystem::is_directory(path, ec)) {
    refused_folder_ = path;
    return false;
  }
  options_.request.DataFolder = path;
  return true;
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
