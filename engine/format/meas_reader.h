// The reader of measurement files.
//
// A measurement file is text lines (see LineReader): a line whose first five
// bytes are "Write" carries the write time in fields 1..6; a line starting
// "[DATA" opens the data section, whose next line is a heading; every later
// line is a data line "frequency,value,...", in ascending frequency.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/format/meas_types.h"

namespace nolvar {

// Why the reading of a file ended where it did. kValue: it gave a value and
// ran to its natural end (a line above the chosen frequencies, or the end
// of the file).
enum class ReadEnd : std::uint8_t {
  kValue,
  kNotOpened,          // the file could not be opened (`error` says why)
  kNotRegular,         // a folder, FIFO, device or socket, not a regular file
  kNoDataSection,      // no "[DATA" line
  kLoneLineFeeds,      // no data section read, and line `line` before it holds LF bytes, which
                       // end no line (only CR LF and CR do)
  kEndAfterDataLine,   // the file ends right after its "[DATA" line
  kBadFrequency,       // line `line`: the frequency field is not a number or out of range
  kFarComma,           // line `line`: a comma it needs stands beyond byte 32767 (see splitters.h)
  kBadValue,           // line `line`: a chosen frequency's value is empty or not a number
  kNoChosenFrequency,  // no data line of a chosen frequency (as the one-pass search takes them)
  kReadError,          // a read error interrupted line `line` (`error` says why)
};

// What one measurement file gave.
struct MeasReading {
  bool found = false;      // at least one value was stored into data
  bool has_write = false;  // a write-time line was read; date1 holds it
  // Why the reading ended. A file that gave a value tells only an early end
  // that left the slots after it blank: kBadFrequency, kFarComma, kBadValue
  // or kReadError; else kValue.
  ReadEnd end = ReadEnd::kValue;
  std::uint32_t line = 0;  // the line of `end`, from 1, where ReadEnd names one
  std::error_code error;   // the system's reason of kNotOpened and kReadError
  Date1 date1;
  Data data;
};

// Receives the data lines of MeasFileReader::VisitRange.
class RangeVisitor {
 public:
  virtual ~RangeVisitor() = default;
  // A data line of `f` kHz and its value.
  virtual void Line(std::int32_t f, double value) = 0;
};

// How MeasFileReader::VisitRange went.
struct RangeReading {
  std::uint64_t lines = 0;  // data lines handed to the visitor
  // Why the reading ended, as MeasReading::end tells it for a conversion of
  // every kHz of the range; kNoChosenFrequency when the data ran out (or
  // went above the range) with no line visited.
  ReadEnd end = ReadEnd::kValue;
  std::uint32_t line = 0;  // the line of `end`, from 1, where ReadEnd names one
  std::error_code error;   // the system's reason of kNotOpened and kReadError
  bool stopped = false;    // `stop` ended the reading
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

  // Hands `visitor` every data line of the file at `path` (native,
  // NUL-terminated) whose frequency lies in [low, high], in file order,
  // under the rules of Read() for a table whose chosen frequencies were
  // every kHz of [low, high]: lines are split and numbers read as Read()
  // does; the reading ends at a line whose frequency is not a number, at a
  // line in the range whose value is empty or not a number, and after the
  // first line above `high`; a line whose frequency is not above the last
  // one visited is passed over, value unread, as Read()'s one-pass search
  // passes it over. So a file ends here at the very line where such a
  // conversion's reading would end. `stop`, when given, is looked at
  // before every line; once it is set the reading ends (a cancelled scan).
  // REQUIRES: low <= high.
  RangeReading VisitRange(const std::filesystem::path::value_type* path, std::int32_t low,
                          std::int32_t high, RangeVisitor& visitor,
                          const std::atomic<bool>* stop = nullptr);

 private:
  std::vector<char> buffer_;
};

// Reads one measurement file into `data` (every slot reset to NoValue
// first) and, when the file has a write-time line, `date1`. Returns true
// when at least one value was stored.
bool ReadMeasFile(const std::filesystem::path& path, const FreqTable& freq, Date1& date1,
                  Data& data);

}  // namespace nolvar
