/*
 * Classifies a data folder's entries by name alone and places a run's table under
 * data_folder/ConvFile. StepOfName tests the last four bytes for ".csv", then compares the leading
 * number of the part before the first "." with the time window; NameStamp reads that same number.
 */
#include "engine/format/file_names.h"

#include <string_view>

#include "engine/format/numbers.h"
#include "engine/platform/path_text.h"

namespace nolvar {
namespace {

constexpr char kTableFolder[] = "ConvFile";

double StampOfBytes(std::string_view name) {
  return ParseLeadingNumber(name.substr(0, name.find('.')));
}

}  // namespace

// Extension test first, then the time stamp of the part before the first ".".
NameStep StepOfName(const std::filesystem::path& name, double start, double end,
                    std::string& scratch) {
  const std::string_view bytes = NameBytes(name, scratch);
  // A name shorter than four bytes cannot end in ".csv".
  if (bytes.size() < 4) return NameStep::kNotMeasurement;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = bytes[bytes.size() - 4 + i];
    // Only ASCII lower case is folded, so ".Csv" and ".CSV" both pass.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != ".CSV"[i]) return NameStep::kNotMeasurement;
  }
  double file_time = StampOfBytes(bytes);
  // The end test comes first. A name without a leading number reads as 0, so "report.csv" is
  // outside any window whose start is above 0.
  if (file_time > end) return NameStep::kStop;
  // Written as a negated comparison so that a NaN stamp or start also falls here.
  if (!(file_time >= start)) return NameStep::kOutsideWindow;
  return NameStep::kRead;
}

NameStep StepOfName(const std::filesystem::path& name, double start, double end) {
  std::string scratch;
  return StepOfName(name, start, end, scratch);
}

double NameStamp(const std::filesystem::path& name) {
  std::string scratch;
  return StampOfBytes(NameBytes(name, scratch));
}

std::filesystem::path TableFolder(const std::filesystem::path& data_folder) {
  return JoinName(data_folder, kTableFolder);
}

std::filesystem::path TablePath(const std::filesystem::path& data_folder,
                                const std::filesystem::path& out_name) {
  std::filesystem::path path = JoinName(TableFolder(data_folder), out_name);
  // Appending keeps any dot in out_name: "a.b" becomes "a.b.csv", not "a.csv".
  path += ".csv";
  return path;
}

}  // namespace nolvar
