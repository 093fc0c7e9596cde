// The reader of measurement files.
//
// A measurement file is text lines (see LineReader): a line whose first five
// bytes are "Write" carries the write time in fields 1..6; a line starting
// "[DATA" opens the data section, whose next line is a heading; every later
// line is a data line "frequency,value,...", in ascending frequency.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/meas_types.h"

namespace nolvar {

// Why the reading of a file gave no value; kValue when it gave one.
enum class ReadEnd : std::uint8_t {
  kValue,
  kNotOpened,          // the file could not be opened
  kNotRegular,         // a folder, FIFO, device or socket, not a regular file
  kNoDataSection,      // no "[DATA" line
  kEndAfterDataLine,   // the file ends right after its "[DATA" line
  kBadFrequency,       // line `line`: the frequency field is not a number or out of range
  kBadValue,           // line `line`: a chosen frequency's value is empty or not a number
  kNoChosenFrequency,  // no data line of a chosen frequency (as the one-pass search takes them)
  kReadError,          // a read error ended the reading
};

// What one measurement file gave.
struct MeasReading {
  bool found = false;      // at least one value was stored into data
  bool has_write = false;  // a write-time line was read; date1 holds it
  ReadEnd end = ReadEnd::kValue;
  std::uint32_t line = 0;  // the line of kBadFrequency and kBadValue, from 1
  Date1 date1;
  Data data;
};

// Reads measurement files, reusing its buffers from file to file. One
// reader per thread; a reader is not shared between threads.
class MeasFileReader {
 public:
  // Reads the file at `path` for the frequencies of `freq`. Never throws on
  // bad input: a file that cannot be opened or read, or a line the reader
  // cannot take, ends the reading, and what was found until then is kept.
  // Entries that are not regular files (folders, FIFOs, devices, sockets)
  // give nothing and never block (see InputFile).
  MeasReading Read(const std::filesystem::path& path, const FreqTable& freq);

  // The same for a native, NUL-terminated path, which spares a reader of
  // many files a std::filesystem::path per file.
  MeasReading Read(const std::filesystem::path::value_type* path, const FreqTable& freq);

 private:
  std::vector<char> buffer_;
};

// Reads one measurement file into `data` (every slot reset to NoValue
// first) and, when the file has a write-time line, `date1`. Returns true
// when at least one value was stored.
bool ReadMeasFile(const std::filesystem::path& path, const FreqTable& freq, Date1& date1,
                  Data& data);

}  // namespace nolvar
