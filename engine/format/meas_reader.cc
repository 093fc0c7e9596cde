#include "engine/format/meas_reader.h"

#include <array>
#include <bitset>

#include "engine/format/data_line.h"
#include "engine/format/numbers.h"
#include "engine/format/splitters.h"
#include "engine/format/text_lines.h"
#include "engine/platform/input_file.h"

namespace nolvar {
namespace {

constexpr int kFieldSlots = 11;

}  // namespace

MeasReading MeasFileReader::Read(const std::filesystem::path& path, const FreqTable& freq) {
  return Read(path.c_str(), freq);
}

MeasReading MeasFileReader::Read(const std::filesystem::path::value_type* path,
                                 const FreqTable& freq) {
  MeasReading r;
  r.data.fill(NoValue);

  InputFile file;
  if (!OpenMeasFile(file, path, r)) return r;

  LineReader lines(file, buffer_, kLineKeep, file.size_at_open());
  std::array<std::string, kFieldSlots> fields;
  const std::int32_t low = freq[kLowSlot], high = freq[kHighSlot];
  // Most data lines match no slot: one bit per value of a frequency's low
  // ten bits, set for every slot, turns most of them away unsearched. On a
  // cache line's start it takes two lines, not three: where it fell with
  // the other locals otherwise moved W-B by 5-7 %.
  alignas(64) std::bitset<1024> may_match;
  for (int i = 0; i < kFreqSlots; ++i) may_match.set(static_cast<std::uint32_t>(freq[i]) % 1024);
  int next = 0;  // first slot a data line may still fill
  bool in_data = false;
  // Why the reading ends, when it ends at a line it cannot take.
  ReadEnd bad_line = ReadEnd::kValue;
  // Lines before the data, counted here rather than asked of `lines`, which
  // keeps the data-line loop as it was; and the first of them holding an LF.
  std::uint32_t header_lines = 0, lone_lf_line = 0;
  DataLine data_line;
  // A data line that the loop below would pass over: a usual line whose
  // frequency no slot still wants, not above the highest.
  auto unwanted = [&](std::string_view line) {
    std::int32_t f;
    std::size_t comma;
    if (!QuickFrequency(line, f, comma) || f > high) return false;
    if (f < low || !may_match[static_cast<std::uint32_t>(f) % 1024]) return true;
    int slot = next;
    while (slot < kFreqSlots && freq[slot] != f) ++slot;
    return slot == kFreqSlots;
  };
  for (;;) {
    if (in_data) lines.PassLines(unwanted);
    if (!lines.Next()) break;
    std::string_view line = lines.text();
    if (in_data) {
      const ReadEnd read = data_line.ReadFrequency(line, lines.length(), lines.dropped_has_comma());
      if (read != ReadEnd::kValue) {
        bad_line = read;
        break;
      }
      const std::int32_t f = data_line.freq();
      if (f > high) break;
      if (f < low || !may_match[static_cast<std::uint32_t>(f) % 1024]) continue;
      int slot = next;
      while (slot < kFreqSlots && freq[slot] != f) ++slot;
      if (slot == kFreqSlots) continue;
      std::optional<double> value = data_line.Value();
      if (!value) {
        bad_line = ReadEnd::kBadValue;
        break;
      }
      r.data[slot] = *value;
      next = slot + 1;
      r.found = true;
    } else {
      ++header_lines;
      if (lone_lf_line == 0 && line.find('\n') != std::string_view::npos) {
        lone_lf_line = header_lines;
      }
      if (line.starts_with("Write")) {
        Get_Items(line, fields);
        for (int k = 0; k < 6; ++k) r.date1[k] = fields[k + 1];
        r.has_write = true;
      } else if (line.starts_with("[DATA")) {
        if (!lines.Next()) {  // the heading line is dropped
          if (!lines.failed()) r.end = ReadEnd::kEndAfterDataLine;
          break;
        }
        in_data = true;
      }
    }
  }
  if (bad_line != ReadEnd::kValue) {
    r.end = bad_line;
    r.line = static_cast<std::uint32_t>(lines.line_number());
  } else if (lines.failed()) {
    r.end = ReadEnd::kReadError;
    r.line = static_cast<std::uint32_t>(lines.line_number() + 1);
    r.error = lines.error();
  } else if (!r.found) {
    if (lone_lf_line != 0 && !in_data) {  // LF bytes hid the data section, or its lines
      r.end = ReadEnd::kLoneLineFeeds;
      r.line = lone_lf_line;
    } else if (r.end == ReadEnd::kValue) {
      r.end = in_data ? ReadEnd::kNoChosenFrequency : ReadEnd::kNoDataSection;
    }
  }
  return r;
}

bool ReadMeasFile(const std::filesystem::path& path, const FreqTable& freq, Date1& date1,
                  Data& data) {
  thread_local MeasFileReader reader;
  MeasReading r = reader.Read(path, freq);
  data = r.data;
  if (r.has_write) date1 = std::move(r.date1);
  return r.found;
}

}  // namespace nolvar
