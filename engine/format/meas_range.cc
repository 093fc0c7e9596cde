// MeasFileReader::VisitRange, apart from Read() so that neither reading
// loop shapes how the compiler builds the other.
#include "engine/format/meas_reader.h"

#include <optional>

#include "engine/format/data_line.h"
#include "engine/format/numbers.h"
#include "engine/format/splitters.h"
#include "engine/format/text_lines.h"
#include "engine/platform/input_file.h"

namespace nolvar {

RangeReading MeasFileReader::VisitRange(const std::filesystem::path::value_type* path,
                                        std::int32_t low, std::int32_t high, RangeVisitor& visitor,
                                        const std::atomic<bool>* stop) {
  RangeReading r;
  InputFile file;
  if (!OpenMeasFile(file, path, r)) return r;

  LineReader lines(file, buffer_, kLineKeep, file.size_at_open());
  bool in_data = false;
  // Read()'s one-pass search, for a table of every kHz of [low, high]: the
  // next slot a line may fill is the one after the last frequency visited.
  std::int64_t next = low;
  ReadEnd end = ReadEnd::kValue;  // set when a line ends the reading
  // Lines before the data, counted as Read() counts them; and the first of
  // them holding an LF.
  std::uint32_t header_lines = 0, lone_lf_line = 0;
  DataLine data_line;
  while (lines.Next()) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      r.stopped = true;
      return r;
    }
    std::string_view line = lines.text();
    if (!in_data) {
      ++header_lines;
      if (lone_lf_line == 0 && line.find('\n') != std::string_view::npos) {
        lone_lf_line = header_lines;
      }
      if (line.starts_with("[DATA")) {
        if (!lines.Next()) {  // the heading line is dropped
          if (!lines.failed()) end = ReadEnd::kEndAfterDataLine;
          break;
        }
        in_data = true;
      }
      continue;  // write-time lines do not matter here
    }
    end = data_line.ReadFrequency(line, lines.length(), lines.dropped_has_comma());
    if (end != ReadEnd::kValue) break;
    const std::int32_t f = data_line.freq();
    if (f > high) break;
    if (f < next) continue;  // below the range, or not above the last line visited
    std::optional<double> value = data_line.Value();
    if (!value) {
      end = ReadEnd::kBadValue;
      break;
    }
    ++r.lines;
    next = static_cast<std::int64_t>(f) + 1;
    visitor.Line(f, *value);
  }
  // The order of Read()'s.
  if (end != ReadEnd::kValue && end != ReadEnd::kEndAfterDataLine) {
    r.end = end;
    r.line = static_cast<std::uint32_t>(lines.line_number());
  } else if (lines.failed()) {
    r.end = ReadEnd::kReadError;
    r.line = static_cast<std::uint32_t>(lines.line_number() + 1);
    r.error = lines.error();
  } else if (lone_lf_line != 0 && !in_data) {
    r.end = ReadEnd::kLoneLineFeeds;
    r.line = lone_lf_line;
  } else if (!in_data) {
    r.end = end == ReadEnd::kEndAfterDataLine ? end : ReadEnd::kNoDataSection;
  } else {
    r.end = r.lines > 0 ? ReadEnd::kValue : ReadEnd::kNoChosenFrequency;
  }
  return r;
}

}  // namespace nolvar
