#include "trend/trend_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <system_error>

#include "engine/input_file.h"
#include "engine/numbers.h"
#include "trend/record_time.h"

namespace nolvar {
namespace {

constexpr std::string_view kHeading = "Year,Month,Day,Time,Min,Sec";
constexpr int kDateColumns = 6;
// The size of the blocks a table is read in.
constexpr std::size_t kBlock = std::size_t{1} << 20;
// The rows whose length makes the guess of the table's rows.
constexpr std::int64_t kGuessRows = 1000;

// The lines of a text, each ending at CR LF, CR or LF (not part of the
// line). When the text is not the last of the file (`last` false), a line
// counts only once its end is seen, and a CR at the very end waits for the
// next text, which may begin with its LF; the rest stays unread
// (consumed() tells where it begins).
class Lines {
 public:
  Lines(std::string_view text, bool last) : text_(text), last_(last) {}

  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    const char* begin = text_.data() + at_;
    const char* end = text_.data() + text_.size();
    // The first CR or LF: an LF, then a CR before it (CR LF or a lone CR).
    const char* stop = Find(begin, end, '\n');
    stop = Find(begin, stop, '\r');
    if (!last_ && (stop == end || (*stop == '\r' && stop + 1 == end))) return false;
    line = std::string_view(begin, static_cast<std::size_t>(stop - begin));
    if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n') ++stop;
    at_ = static_cast<std::size_t>(std::min(stop + 1, end) - text_.data());
    return true;
  }

  std::size_t consumed() const { return at_; }

 private:
  // The first `c` in [from, to), or `to`.
  static const char* Find(const char* from, const char* to, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(to - from));
    return found != nullptr ? static_cast<const char*>(found) : to;
  }

  std::string_view text_;
  bool last_;
  std::size_t at_ = 0;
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

// Puts the rows of `table` in time order, rows of one time in table order.
void SortRows(TrendTable& table) {
  if (std::is_sorted(table.times.begin(), table.times.end())) return;
  std::vector<std::size_t> order(table.times.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return table.times[a] < table.times[b]; });
  auto permute = [&](std::vector<double>& v) {
    std::vector<double> sorted(v.size());
    for (std::size_t i = 0; i < order.size(); ++i) sorted[i] = v[order[i]];
    v.swap(sorted);
  };
  permute(table.times);
  for (TrendColumn& column : table.columns) permute(column.values);
}

// Gives back the room a guess of the rows left over.
void FitCapacity(std::vector<double>& v) {
  if (v.capacity() > v.size() + v.size() / 4 + 1024) v.shrink_to_fit();
}

// Builds a TrendTable from the lines of a table, one at a time.
class TableParser {
 public:
  // `size`: the table's size in bytes, to guess the number of rows.
  TableParser(TrendTable& table, std::uint64_t size) : table_(table), size_(size) {
    table_ = TrendTable();
  }

  void Line(std::string_view line) {
    ++number_;
    if (headed_) {
      if (!line.empty()) Row(line);
    } else if (line.substr(0, kHeading.size()) == kHeading) {
      Heading(line);
    } else if (number_ >= 2) {
      refused_ = true;  // the heading line is the second; the first may be gone
    }
  }

  // True once the text is known to be no converted table.
  bool refused() const { return refused_; }

  // Ends the table: kNone, or kNotATable when it had no heading.
  TableFault Finish() {
    if (!headed_) return TableFault::kNotATable;
    std::vector<TrendColumn> kept;
    for (std::size_t c = 0; c < table_.columns.size(); ++c) {
      if (has_value_[c]) {
        kept.push_back(std::move(table_.columns[c]));
      } else {
        table_.empty_columns.push_back(std::move(table_.columns[c].heading));
      }
    }
    table_.columns = std::move(kept);
    SortRows(table_);
    FitCapacity(table_.times);
    for (TrendColumn& column : table_.columns) {
      FitCapacity(column.values);
      column.lowest = column.highest = kGap;
      for (double v : column.values) {
        if (std::isnan(v)) continue;
        if (!(v >= column.lowest)) column.lowest = v;  // NaN until the first value
        if (!(v <= column.highest)) column.highest = v;
      }
      column.blocks = SumUpLine(column.values);
    }
    return TableFault::kNone;
  }

 private:
  static constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

  void Heading(std::string_view line) {
    headed_ = true;
    Split(line, std::numeric_limits<std::size_t>::max(), fields_);
    for (std::size_t i = kDateColumns; i < fields_.size(); ++i) {
      std::string_view heading = TrimBlanks(fields_[i]);
      if (heading.empty()) continue;  // a blank box: no frequency, no values
      TrendColumn column;
      column.heading = std::string(heading);
      column.khz = ParseInt32(heading);
      column.table_column = static_cast<int>(i);
      table_.columns.push_back(std::move(column));
    }
    width_ = fields_.size();
    has_value_.assign(table_.columns.size(), false);
  }

  // Makes room for the rows, guessed from the mean length of the rows so
  // far, so that the columns do not grow by doubling (twice their size for
  // a moment).
  void Reserve() {
    const double rows = static_cast<double>(size_) * kGuessRows / static_cast<double>(row_bytes_);
    const std::size_t room = static_cast<std::size_t>(rows * 1.03) + kGuessRows;
    table_.times.reserve(room);
    for (TrendColumn& column : table_.columns) column.values.reserve(room);
  }

  void Row(std::string_view line) {
    if (++rows_ <= kGuessRows) row_bytes_ += line.size() + 2;  // with CR LF
    if (rows_ == kGuessRows) Reserve();
    Split(line, width_ + 1, fields_);  // fields beyond the heading are not read
    fields_.resize(std::max(fields_.size(), std::size_t{kDateColumns}));
    const std::optional<double> time =
        RecordTime(fields_[0], fields_[1], fields_[2], fields_[3], fields_[4], fields_[5]);
    if (time) table_.times.push_back(*time);
    if (!time && table_.bad_date_rows++ == 0) table_.first_bad_date_line = number_;
    for (std::size_t c = 0; c < table_.columns.size(); ++c) {
      TrendColumn& column = table_.columns[c];
      const std::size_t at = static_cast<std::size_t>(column.table_column);
      std::string_view text = at < fields_.size() ? TrimBlanks(fields_[at]) : std::string_view();
      double value = kGap;
      if (!text.empty()) {
        if (std::optional<double> number = ParseNumber(text)) {
          value = *number;
          has_value_[c] = true;  // in a row left out too: the column is not empty
        } else if (time && table_.bad_values++ == 0) {
          table_.first_bad_value_line = number_;
        }
      }
      if (time) column.values.push_back(value);
    }
  }

  TrendTable& table_;
  const std::uint64_t size_;
  std::int64_t number_ = 0;  // lines so far
  bool headed_ = false;
  bool refused_ = false;
  std::int64_t rows_ = 0;        // data rows so far
  std::uint64_t row_bytes_ = 0;  // bytes of the first kGuessRows of them
  std::size_t width_ = 0;        // fields of the heading line
  std::vector<bool> has_value_;
  std::vector<std::string_view> fields_;
};

}  // namespace

TableFault ParseTrendTable(std::string_view bytes, TrendTable& table) {
  table = TrendTable();
  if (bytes.empty()) return TableFault::kEmpty;
  TableParser parser(table, bytes.size());
  Lines lines(bytes, true);
  std::string_view line;
  while (!parser.refused() && lines.Next(line)) parser.Line(line);
  return parser.Finish();
}

TableFault ReadTrendTable(const std::filesystem::path& path, TrendTable& table,
                          const std::atomic<bool>* cancel, const TableProgress& progress) {
  table = TrendTable();
  InputFile file;
  if (!file.Open(path.c_str())) {
    if (file.not_regular()) return TableFault::kNotAFile;
    std::error_code ec;
    return std::filesystem::exists(path, ec) || ec ? TableFault::kUnreadable : TableFault::kMissing;
  }
  std::error_code ec;
  std::uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) size = 0;

  TableFault fault = TableFault::kNone;
  {
    TableParser parser(table, size);
    std::string text;  // the unread rest of the last block, then the next block
    std::uint64_t done = 0;
    bool last = false;
    try {
      while (!last && !parser.refused()) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
          fault = TableFault::kCancelled;
          break;
        }
        const std::size_t kept = text.size();
        text.resize(kept + kBlock);
        const std::streamsize got = file.sgetn(text.data() + kept, kBlock);
        text.resize(kept + static_cast<std::size_t>(std::max<std::streamsize>(got, 0)));
        done += static_cast<std::uint64_t>(std::max<std::streamsize>(got, 0));
        last = got <= 0;
        if (last && done == 0) {
          fault = TableFault::kEmpty;
          break;
        }
        Lines lines(text, last);
        std::string_view line;
        while (!parser.refused() && lines.Next(line)) parser.Line(line);
        text.erase(0, lines.consumed());
        if (progress) progress(done, std::max(size, done));
      }
    } catch (const std::system_error&) {
      fault = TableFault::kUnreadable;
    }
    if (fault == TableFault::kNone) fault = parser.Finish();
  }
  if (fault != TableFault::kNone) table = TrendTable();
  return fault;
}

}  // namespace nolvar
