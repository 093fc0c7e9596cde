#include "params/param_file.h"

#include <array>
#include <string>
#include <vector>

#include "engine/format/meas_types.h"
#include "engine/format/splitters.h"
#include "engine/format/text_lines.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/input_file.h"

namespace nolvar {

std::string ParamFileText(ParamView& view) {
  std::string text;
  auto line = [&](const std::string& value) { text.append(value).append("\r\n"); };
  line(view.GetDrive());
  line(view.GetFolder());
  line(view.GetTimeText(0) + "," + view.GetTimeText(1));
  for (int i = 0; i < kFreqSlots; ++i) line(view.GetFreqText(i));
  return text;
}

bool WriteParamFile(const std::filesystem::path& path, ParamView& view, std::error_code& reason) {
  AtomicFile file;
  if (file.Open(path)) {
    file.Write(ParamFileText(view));
    file.Commit();
  }
  reason = file.error();
  return !reason;
}

bool WriteParamFile(const std::filesystem::path& path, ParamView& view) {
  std::error_code reason;
  return WriteParamFile(path, view, reason);
}

ParamFileEnd ReadParamFile(const std::filesystem::path& path, ParamView& view) {
  using Why = ParamFileEnd::Why;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {Why::kNotAFile, 0, ec};
  InputFile file;
  if (!file.Open(path.c_str())) {
    return file.not_regular() ? ParamFileEnd{Why::kNotAFile, 0, {}}
                              : ParamFileEnd{Why::kNotOpened, 0, file.error()};
  }
  std::vector<char> scratch;
  LineReader lines(file, scratch, kMaxParamLine);
  ParamFileEnd end;
  auto next = [&](std::string& out) {
    const int number = static_cast<int>(lines.line_number()) + 1;
    if (!lines.Next()) {
      end = lines.failed() ? ParamFileEnd{Why::kReadError, number, lines.error()}
                           : ParamFileEnd{Why::kShort, number, {}};
      return false;
    }
    if (lines.length() > kMaxParamLine) {
      end = {Why::kLineTooLong, number, {}};
      return false;
    }
    out = lines.text();
    return true;
  };

  std::string line;
  if (!next(line)) return end;
  if (!view.SetDrive(line)) return {Why::kDriveRefused, 1, {}};
  if (!next(line)) return end;
  if (!view.SetFolder(line)) return {Why::kFolderRefused, 2, {}};
  if (!next(line)) return end;
  std::array<std::string, 4> times;
  Get_Items(line, times);
  view.SetTimeText(0, times[0]);
  view.SetTimeText(1, times[1]);
  for (int i = 0; i < kFreqSlots; ++i) {
    if (!next(line)) return end;
    view.SetFreqText(i, line);
  }
  return end;
}

}  // namespace nolvar
