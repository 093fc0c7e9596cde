#include "trend/trend_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/input_file.h"
#include "engine/numbers.h"
#include "trend/record_time.h"

namespace nolvar {
namespace {

constexpr std::string_view kHeading = "Year,Month,Day,Time,Min,Sec";
constexpr int kDateColumns = 6;

// The lines of a text, each ending at CR LF, CR or LF (not part of the
// line); nothing after the last line end makes no extra line.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}

  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const char* begin = rest_.data();
    const char* end = begin + rest_.size();
    const char* stop = begin;
    while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
    line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
    if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n') ++stop;
    rest_.remove_prefix(static_cast<std::size_t>(std::min(stop + 1, end) - begin));
    ++number_;
    return true;
  }

  std::int64_t number() const { return number_; }

 private:
  std::string_view rest_;
  std::int64_t number_ = 0;
};

// Splits `line` at every comma into `fields` (reused), up to `most` fields;
// the last one keeps any further commas.
void Split(std::string_view line, std::size_t most, std::vector<std::string_view>& fields) {
  fields.clear();
  while (fields.size() + 1 < most) {
    const void* comma = std::memchr(line.data(), ',', line.size());
    if (comma == nullptr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(comma) - line.data());
    fields.push_back(line.substr(0, at));
    line.remove_prefix(at + 1);
  }
  fields.push_back(line);
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads the whole file into `bytes`.
TableFault ReadBytes(const std::filesystem::path& path, std::string& bytes) {
  InputFile file;
  if (!file.Open(path.c_str())) {
    if (file.not_regular()) return TableFault::kNotAFile;
    std::error_code ec;
    return std::filesystem::exists(path, ec) || ec ? TableFault::kUnreadable : TableFault::kMissing;
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec) bytes.reserve(static_cast<std::size_t>(size));
  try {
    char block[1 << 16];
    for (std::streamsize got; (got = file.sgetn(block, sizeof block)) > 0;) {
      bytes.append(block, static_cast<std::size_t>(got));
    }
  } catch (const std::system_error&) {
    return TableFault::kUnreadable;
  }
  return TableFault::kNone;
}

}  // namespace

TableFault ParseTrendTable(std::string_view bytes, TrendTable& table) {
  table = TrendTable();
  if (bytes.empty()) return TableFault::kEmpty;

  // The heading line is the second; a table whose first line was deleted
  // by hand is taken too.
  Lines lines(bytes);
  std::string_view line;
  bool headed = false;
  for (int i = 0; i < 2 && !headed && lines.Next(line); ++i) {
    headed = line.substr(0, kHeading.size()) == kHeading;
  }
  if (!headed) return TableFault::kNotATable;

  std::vector<std::string_view> fields;
  Split(line, std::numeric_limits<std::size_t>::max(), fields);
  for (std::size_t i = kDateColumns; i < fields.size(); ++i) {
    std::string_view heading = TrimBlanks(fields[i]);
    if (heading.empty()) continue;  // a blank box: no frequency, no values
    TrendColumn column;
    column.heading = std::string(heading);
    column.khz = ParseInt32(heading);
    column.table_column = static_cast<int>(i);
    table.columns.push_back(std::move(column));
  }
  const std::size_t width = fields.size();

  // Room for the rows, guessed from the length of the heading line.
  const std::size_t rows_guess = bytes.size() / std::max<std::size_t>(line.size(), 32) + 1;
  table.times.reserve(rows_guess);
  for (TrendColumn& column : table.columns) column.values.reserve(rows_guess);

  constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
  std::vector<bool> has_value(table.columns.size(), false);
  while (lines.Next(line)) {
    if (line.empty()) continue;
    Split(line, width + 1, fields);  // fields beyond the heading are not read
    fields.resize(std::max(fields.size(), std::size_t{kDateColumns}));
    std::optional<double> time =
        RecordTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    if (!time) {
      if (table.bad_date_rows++ == 0) table.first_bad_date_line = lines.number();
      continue;
    }
    table.times.push_back(*time);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      TrendColumn& column = table.columns[c];
      const std::size_t at = static_cast<std::size_t>(column.table_column);
      std::string_view text = at < fields.size() ? TrimBlanks(fields[at]) : std::string_view();
      double value = kGap;
      if (!text.empty()) {
        if (std::optional<double> number = ParseNumber(text)) {
          value = *number;
          has_value[c] = true;
        } else if (table.bad_values++ == 0) {
          table.first_bad_value_line = lines.number();
        }
      }
      column.values.push_back(value);
    }
  }

  std::vector<TrendColumn> kept;
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    if (has_value[c]) {
      kept.push_back(std::move(table.columns[c]));
    } else {
      table.empty_columns.push_back(std::move(table.columns[c].heading));
    }
  }
  table.columns = std::move(kept);
  return TableFault::kNone;
}

TableFault ReadTrendTable(const std::filesystem::path& path, TrendTable& table) {
  table = TrendTable();
  std::string bytes;
  TableFault fault = ReadBytes(path, bytes);
  if (fault != TableFault::kNone) return fault;
  fault = ParseTrendTable(bytes, table);
  if (fault != TableFault::kNone) table = TrendTable();
  return fault;
}

}  // namespace nolvar
