#include "cli/batch_options.h"

#include <system_error>

#include "params/drive_text.h"
#include "params/narrow_text.h"

namespace nolvar {

std::string BatchParamView::GetDrive() {
  return options_.drive.empty() ? DriveOf(options_.folder) : options_.drive;
}

bool BatchParamView::SetDrive(const std::string& drive) {
  drive_failed_ = DriveRoot(drive).empty();
  if (!drive_failed_) options_.drive = drive;
  return !drive_failed_;
}

std::string BatchParamView::GetFolder() {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(options_.folder, ec).lexically_normal();
  if (ec) full = options_.folder;
  if (!full.has_filename() && full != full.root_path()) full = full.parent_path();
  return PathToNarrow(full);
}

bool BatchParamView::SetFolder(const std::string& folder) {
  std::filesystem::path path = NarrowToPath(folder);
  std::error_code ec;
  folder_failed_ = !std::filesystem::is_directory(path, ec);
  if (!folder_failed_) options_.folder = path;
  return !folder_failed_;
}

std::string BatchParamView::GetTimeText(int k) { return k == 0 ? options_.start : options_.end; }

void BatchParamView::SetTimeText(int k, const std::string& text) {
  (k == 0 ? options_.start : options_.end) = text;
}

std::string BatchParamView::GetFreqText(int i) { return options_.freq[i]; }

void BatchParamView::SetFreqText(int i, const std::string& text) { options_.freq[i] = text; }

}  // namespace nolvar
