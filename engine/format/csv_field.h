// A field of the comma-separated texts the programs write besides the table
// (reports, occupancy tables).
#pragma once

#include <string>

namespace nolvar {

// `text` as one CSV field: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line break; else as it is.
inline std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace nolvar
