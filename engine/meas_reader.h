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

// What one measurement file gave.
struct MeasReading {
  bool found = false;      // at least one value was stored into data
  bool has_write = false;  // a write-time line was read; date1 holds it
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
