#include "trend/trend_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>
#include <system_error>

#include "engine/format/numbers.h"
#include "engine/platform/input_file.h"
#include "trend/record_time.h"

namespace nolvar {
namespace {

constexpr std::string_view kHeading = "Year,Month,Day,Time,Min,Sec";
constexpr int kDateColumns = 6;
// The size of the blocks a table is read in.
constexpr std::size_t kBlock = std::size_t{1} << 20;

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

// The place of a table's value columns, from its heading line.
struct Layout {
  std::vector<std::size_t> at;  // the table column of each value column
  std::size_t width = 0;        // fields of the heading line
};

// The rows of a run of lines, read apart from the other runs. Line numbers
// count from 1 at the run's first line.
struct RowsPart {
  std::vector<double> times;
  std::vector<std::vector<double>> values;  // per value column, one per kept row
  std::vector<char> has_value;              // per value column: a number in any row
  std::int64_t lines = 0;
  std::int64_t bad_date_rows = 0, first_bad_date_line = 0;
  std::int64_t bad_values = 0, first_bad_value_line = 0;
};

// Reads the rows of `text`, whole lines, into `part`.
void ReadRows(std::string_view text, const Layout& layout, RowsPart& part) {
  constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
  const std::size_t columns = layout.at.size();
  part.values.assign(columns, {});
  part.has_value.assign(columns, 0);
  const std::size_t rows_guess = text.size() / 64 + 1;  // shorter than any row of values
  part.times.reserve(rows_guess);
  for (std::vector<double>& v : part.values) v.reserve(rows_guess);
  std::vector<std::string_view> fields;
  Lines lines(text, true);
  std::string_view line;
  while (lines.Next(line)) {
    ++part.lines;
    if (line.empty()) continue;
    Split(line, layout.width + 1, fields);  // fields beyond the heading are not read
    fields.resize(std::max(fields.size(), std::size_t{kDateColumns}));
    const std::optional<double> time =
        RecordTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    if (time) part.times.push_back(*time);
    if (!time && part.bad_date_rows++ == 0) part.first_bad_date_line = part.lines;
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t at = layout.at[c];
      std::string_view value_text =
          at < fields.size() ? TrimBlanks(fields[at]) : std::string_view();
      double value = kGap;
      if (!value_text.empty()) {
        if (std::optional<double> number = ParseNumber(value_text)) {
          value = *number;
          part.has_value[c] = 1;  // in a row left out too: the column is not empty
        } else if (time && part.bad_values++ == 0) {
          part.first_bad_value_line = part.lines;
        }
      }
      if (time) part.values[c].push_back(value);
    }
  }
}

// Builds a TrendTable: the heading from the first lines, then the parts of
// rows in the order of their lines.
class TableParser {
 public:
  // `size`: the table's size in bytes, to guess the number of rows.
  TableParser(TrendTable& table, std::uint64_t size) : table_(table), size_(size) {
    table_ = TrendTable();
  }

  // Takes one of the first lines, up to the heading.
  void HeadLine(std::string_view line) {
    ++lines_;
    if (line.substr(0, kHeading.size()) == kHeading) {
      Heading(line);
    } else if (lines_ >= 2) {
      refused_ = true;  // the heading line is the second; the first may be gone
    }
  }

  bool headed() const { return headed_; }
  // True once the text is known to be no converted table.
  bool refused() const { return refused_; }
  const Layout& layout() const { return layout_; }

  // Takes the rows of the next run of lines, `bytes` long.
  void Append(RowsPart&& part, std::size_t bytes) {
    if (!reserved_ && !part.times.empty()) Reserve(part.times.size(), bytes);
    auto append = [](std::vector<double>& to, const std::vector<double>& from) {
      to.insert(to.end(), from.begin(), from.end());
    };
    append(table_.times, part.times);
    for (std::size_t c = 0; c < table_.columns.size(); ++c) {
      append(table_.columns[c].values, part.values[c]);
      has_value_[c] = has_value_[c] || part.has_value[c];
    }
    if (part.bad_date_rows > 0 && table_.bad_date_rows == 0) {
      table_.first_bad_date_line = lines_ + part.first_bad_date_line;
    }
    if (part.bad_values > 0 && table_.bad_values == 0) {
      table_.first_bad_value_line = lines_ + part.first_bad_value_line;
    }
    table_.bad_date_rows += part.bad_date_rows;
    table_.bad_values += part.bad_values;
    lines_ += part.lines;
  }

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
      column.lowest = column.highest = std::numeric_limits<double>::quiet_NaN();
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
  void Heading(std::string_view line) {
    headed_ = true;
    std::vector<std::string_view> fields;
    Split(line, std::numeric_limits<std::size_t>::max(), fields);
    for (std::size_t i = kDateColumns; i < fields.size(); ++i) {
      std::string_view heading = TrimBlanks(fields[i]);
      if (heading.empty()) continue;  // a blank box: no frequency, no values
      TrendColumn column;
      column.heading = std::string(heading);
      column.khz = ParseInt32(heading);
      column.table_column = static_cast<int>(i);
      table_.columns.push_back(std::move(column));
      layout_.at.push_back(i);
    }
    layout_.width = fields.size();
    has_value_.assign(table_.columns.size(), false);
  }

  // Makes room for the rows, guessed from the first part's `rows` in
  // `bytes`, so that the columns do not grow by doubling (twice their size
  // for a moment).
  void Reserve(std::size_t rows, std::size_t bytes) {
    reserved_ = true;
    const double guess = static_cast<double>(size_) * static_cast<double>(rows) /
                         static_cast<double>(std::max<std::size_t>(bytes, 1));
    const std::size_t room = static_cast<std::size_t>(guess * 1.03) + 1024;
    table_.times.reserve(room);
    for (TrendColumn& column : table_.columns) column.values.reserve(room);
  }

  TrendTable& table_;
  const std::uint64_t size_;
  std::int64_t lines_ = 0;  // lines taken so far
  bool headed_ = false;
  bool refused_ = false;
  bool reserved_ = false;
  Layout layout_;
  std::vector<bool> has_value_;
};

// Where the whole lines of `text` end: after its last line end that is
// known to be one (a CR at the very end may be the first half of CR LF,
// unless `last`).
std::size_t WholeLines(std::string_view text, bool last) {
  if (last) return text.size();
  for (std::size_t p = text.size(); p > 0; --p) {
    const char c = text[p - 1];
    if (c == '\n' || (c == '\r' && p < text.size())) return p;
  }
  return 0;
}

// Reads runs of whole lines on threads of their own, a few at once, and
// hands their rows to the parser in the order of the runs.
class PartReader {
 public:
  explicit PartReader(TableParser& parser) : parser_(parser) {}
  ~PartReader() {
    for (Pending& p : pending_) p.rows.wait();  // a run being read uses the parser's layout
  }

  void Add(std::string text) {
    while (pending_.size() >= kMostAtOnce) TakeFirst();
    auto owned = std::make_shared<std::string>(std::move(text));
    auto read = [owned, &layout = parser_.layout()] {
      RowsPart part;
      ReadRows(*owned, layout, part);
      return part;
    };
    std::future<RowsPart> rows;
    try {
      rows = std::async(std::launch::async, read);
    } catch (const std::system_error&) {
      rows = std::async(std::launch::deferred, read);  // no thread to give: read it here
    }
    pending_.push_back({std::move(rows), owned->size()});
  }

  // Hands every run's rows to the parser. Throws what a run's reading threw.
  void Finish() {
    while (!pending_.empty()) TakeFirst();
  }

 private:
  // Runs read at once: the processors of a small machine, and the reading.
  static constexpr std::size_t kMostAtOnce = 3;

  struct Pending {
    std::future<RowsPart> rows;
    std::size_t bytes;
  };

  void TakeFirst() {
    Pending first = std::move(pending_.front());
    pending_.pop_front();
    parser_.Append(first.rows.get(), first.bytes);
  }

  TableParser& parser_;
  std::deque<Pending> pending_;
};

}  // namespace

TableFault ParseTrendTable(std::string_view bytes, TrendTable& table) {
  table = TrendTable();
  if (bytes.empty()) return TableFault::kEmpty;
  TableParser parser(table, bytes.size());
  Lines lines(bytes, true);
  std::string_view line;
  while (!parser.headed() && !parser.refused() && lines.Next(line)) parser.HeadLine(line);
  if (parser.headed()) {
    const std::string_view rows = bytes.substr(lines.consumed());
    RowsPart part;
    ReadRows(rows, parser.layout(), part);
    parser.Append(std::move(part), rows.size());
  }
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
    PartReader parts(parser);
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
        if (!parser.headed()) {  // the heading, in the first lines
          Lines lines(text, last);
          std::string_view line;
          while (!parser.headed() && !parser.refused() && lines.Next(line)) parser.HeadLine(line);
          text.erase(0, lines.consumed());
          if (!parser.headed()) continue;
        }
        const std::size_t whole = WholeLines(text, last);
        if (whole > 0) {
          parts.Add(text.substr(0, whole));
          text.erase(0, whole);
        }
        if (progress) progress(done, std::max(size, done));
      }
      if (fault == TableFault::kNone) parts.Finish();
    } catch (const std::system_error&) {
      fault = TableFault::kUnreadable;
    } catch (const std::bad_alloc&) {
      fault = TableFault::kTooLarge;
    } catch (const std::length_error&) {
      fault = TableFault::kTooLarge;
    }
    if (fault == TableFault::kNone) {
      try {
        fault = parser.Finish();
      } catch (const std::bad_alloc&) {
        fault = TableFault::kTooLarge;
      }
    }
  }
  if (fault != TableFault::kNone) table = TrendTable();
  return fault;
}

}  // namespace nolvar
