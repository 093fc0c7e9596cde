#include "params/param_file.h"

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "engine/atomic_file.h"
#include "engine/meas_types.h"
#include "engine/splitters.h"
#include "engine/text_lines.h"

namespace nolvar {
namespace {

// No value of a parameter file is anywhere near this long; a longer line
// ends the reading instead of filling memory.
constexpr std::size_t kMaxLine = 1 << 20;

}  // namespace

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

void ReadParamFile(const std::filesystem::path& path, ParamView& view) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  std::filebuf file;
  if (!file.open(path, std::ios::in | std::ios::binary)) return;
  std::vector<char> scratch;
  LineReader lines(file, scratch, kMaxLine);
  auto next = [&](std::string& out) {
    if (!lines.Next() || lines.length() > kMaxLine) return false;
    out = lines.text();
    return true;
  };

  std::string line;
  if (!next(line) || !view.SetDrive(line)) return;
  if (!next(line) || !view.SetFolder(line)) return;
  if (!next(line)) return;
  std::array<std::string, 4> times;
  Get_Items(line, times);
  view.SetTimeText(0, times[0]);
  view.SetTimeText(1, times[1]);
  for (int i = 0; i < kFreqSlots; ++i) {
    if (!next(line)) return;
    view.SetFreqText(i, line);
  }
}

}  // namespace nolvar
