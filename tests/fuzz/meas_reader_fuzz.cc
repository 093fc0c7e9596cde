// The measurement file reader on arbitrary file bytes, checked against a
// whole-file model of the reading rules.
//
// Input: byte 0 picks a frequency table; byte 1, when its top bit is set,
// repeats the payload's last line (low bits x 64 + 1 times, up to 128 KiB)
// so that lines beyond the splitters' 32767 bytes are reached; the rest is
// the file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/format/meas_reader.h"
#include "engine/format/numbers.h"
#include "tests/fuzz/fuzz_support.h"

namespace nolvar::fuzz {
namespace {

// A frequency table as the run builds it from the boxes: -1 for a blank
// box; slot 20 the lowest and slot 21 the highest filled box.
FreqTable MakeFreq(std::uint8_t pick) {
  static const std::vector<std::vector<std::int32_t>> kBoxes = {
      // the window's defaults: ascending, the last value repeated
      {1952008, 1952009, 1952010, 1952011, 1952012, 1952013, 1952014, 1952015, 1952016, 1952017,
       1952017, 1952017, 1952017, 1952017, 1952017, 1952017, 1952017, 1952017, 1952017, 1952017},
      {0, -1, 2, -1, 4, -1, 6, -1, 8, -1, 10},  // small, ascending, blank boxes between
      {5, 5, 3, 9, 5},                          // duplicates, not ascending
      {},                                       // no box filled
      {-2147483647 - 1, -1, 0, 2147483647},     // extremes; a filled -1 lets blanks match
      {-1, -1, -1, -1, -1, -1, -1, 1},          // one frequency in slot 7
  };
  const std::vector<std::int32_t>& boxes = kBoxes[pick % kBoxes.size()];
  const bool minus_one_filled = pick % kBoxes.size() == 4;
  FreqTable f;
  f.fill(-1);
  std::int32_t low = 1000000000, high = -1000000000;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    f[i] = boxes[i];
    if (boxes[i] == -1 && !minus_one_filled) continue;
    low = std::min(low, boxes[i]);
    high = std::max(high, boxes[i]);
  }
  f[kLowSlot] = low;
  f[kHighSlot] = high;
  return f;
}

// The reading rules on whole lines held in memory.
MeasReading ModelRead(std::string_view bytes, const FreqTable& freq) {
  MeasReading r;
  r.data.fill(NoValue);
  std::vector<std::string_view> lines = SplitLines(bytes);
  std::array<std::string, 11> fields;  // shared by every split of the file
  int next = 0;
  bool in_data = false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string_view line = lines[k];
    if (in_data) {
      std::string f0, f1;
      if (!ModelGetItems2(line, f0, f1)) break;
      std::optional<std::int32_t> f = ParseInt32(f0);
      if (!f || *f > freq[kHighSlot]) break;
      if (*f < freq[kLowSlot]) continue;
      int slot = -1;
      for (int i = next; i < kFreqSlots && slot < 0; ++i) {
        if (freq[i] == *f) slot = i;
      }
      if (slot < 0) continue;
      std::optional<double> value = ParseNumber(f1);
      if (!value) break;
      r.data[slot] = *value;
      next = slot + 1;
      r.found = true;
    } else if (line.substr(0, 5) == "Write") {
      ModelGetItems(line, fields);
      for (int j = 0; j < 6; ++j) r.date1[j] = fields[j + 1];
      r.has_write = true;
    } else if (line.substr(0, 5) == "[DATA") {
      if (k + 1 == lines.size()) break;
      ++k;  // the heading
      in_data = true;
    }
  }
  return r;
}

}  // namespace
}  // namespace nolvar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolvar;
  using namespace nolvar::fuzz;
  Cursor in(data, size);
  const FreqTable freq = MakeFreq(in.Byte());
  const std::uint8_t repeat = in.Byte();
  std::string_view payload = in.Rest();
  std::string bytes(payload);
  if (repeat & 0x80) {
    std::size_t tail = payload.find_last_of('\r') + 1;  // 0 when no CR
    bytes = std::string(payload.substr(0, tail)) +
            Repeat(payload.substr(tail), (repeat & 0x7f) * 64u + 1, 128 * 1024);
  }

  ScratchFile::Get().Write(bytes);
  static MeasFileReader reader;  // reused, as a run reuses it from file to file
  MeasReading got = reader.Read(ScratchFile::Get().path(), freq);
  MeasReading want = ModelRead(bytes, freq);

  FUZZ_CHECK(got.found == want.found);
  FUZZ_CHECK(got.has_write == want.has_write);
  FUZZ_CHECK(got.date1 == want.date1);
  bool any = false;
  for (int i = 0; i < kFreqSlots; ++i) {
    FUZZ_CHECK(std::memcmp(&got.data[i], &want.data[i], sizeof(double)) == 0);
    FUZZ_CHECK(got.data[i] == NoValue || std::isfinite(got.data[i]));
    any = any || got.data[i] != NoValue;
  }
  FUZZ_CHECK(got.found == any);

  // The path form used by the run keeps date1 when the file has no
  // write-time line and resets every data slot.
  Date1 date1;
  date1.fill("earlier");
  Data values;
  values.fill(1.0);
  bool found = ReadMeasFile(ScratchFile::Get().path(), freq, date1, values);
  FUZZ_CHECK(found == want.found);
  if (!want.has_write) FUZZ_CHECK(date1[0] == "earlier" && date1[5] == "earlier");
  if (want.has_write) FUZZ_CHECK(date1 == want.date1);
  for (int i = 0; i < kFreqSlots; ++i) {
    FUZZ_CHECK(std::memcmp(&values[i], &want.data[i], sizeof(double)) == 0);
  }
  return 0;
}
