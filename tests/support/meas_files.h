// Measurement files for tests.
#pragma once

#include <string>

namespace nolvar::testing {

// A measurement file: a header line, the write-time line "Write," +
// `time_fields`, the data section's first line and heading, then
// `data_lines` as given ("5,1.5,0\r\n..."). Lines end in CR LF.
inline std::string Meas(const std::string& time_fields, const std::string& data_lines) {
  return "Model,NOLVAR\r\nWrite," + time_fields + "\r\n[DATA]\r\nFreq(kHz),Level\r\n" + data_lines;
}

}  // namespace nolvar::testing
