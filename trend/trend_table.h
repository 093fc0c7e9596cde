// TrendTable: a converted table read back for drawing, one series of
// values over the recording time per frequency column.
//
// The table is the converter's: a first header line, a second one
// "Year,Month,Day,Time,Min,Sec" followed by the frequency of each column
// (empty for a blank box), then one row per recording: the six date texts
// and one value per column, a single blank where the recording gave none.
// It is read as bytes; lines may end in CR LF, CR or LF (a table saved
// again by another program keeps its rows). The rows are kept in time order
// (a table edited by hand may have them out of order).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trend/line_blocks.h"

namespace nolvar {

// One frequency column of the table.
struct TrendColumn {
  std::string heading;              // its text in the second header line, as bytes
  std::optional<std::int32_t> khz;  // the heading as a frequency, when it is one
  int table_column = 0;             // where it stands in the table, from 0
  std::vector<double> values;       // one per row of TrendTable::times; NaN: no value
  double lowest = 0, highest = 0;   // the range of `values`; NaN when all are gaps
  LineBlocks blocks;                // `values` summed up, for drawing them thinned
};

struct TrendTable {
  // The recording time of each row kept (see RecordTime), ascending; rows
  // of the same time stay in table order.
  std::vector<double> times;
  // The columns that have a heading and a value in at least one row (kept
  // or left out), in table order.
  std::vector<TrendColumn> columns;
  // Headings of the columns that hold no value in any row at all.
  std::vector<std::string> empty_columns;
  // Rows left out because their date does not parse: how many, and the
  // line number (from 1) of the first of them.
  std::int64_t bad_date_rows = 0;
  std::int64_t first_bad_date_line = 0;
  // Cells that hold neither a number nor blanks, drawn as gaps: how many,
  // and the line number of the first.
  std::int64_t bad_values = 0;
  std::int64_t first_bad_value_line = 0;
};

// Why a table could not be read at all.
enum class TableFault {
  kNone,
  kMissing,     // no such file
  kNotAFile,    // a folder, device or the like
  kUnreadable,  // the system refused to open or read it
  kEmpty,       // no byte in it (a conversion that found no value)
  kNotATable,   // its second line is not the converter's heading
  kCancelled,   // the reading was told to stop
  kTooLarge,    // its numbers do not fit in the memory the process can get
};

// Parses the bytes of a converted table into `table` (replacing what it
// held). Returns kNone, kEmpty or kNotATable.
TableFault ParseTrendTable(std::string_view bytes, TrendTable& table);

// Told after every block read: the bytes read so far and the file's size.
using TableProgress = std::function<void(std::uint64_t done, std::uint64_t size)>;

// Reads the file at `path` block by block and parses it as it goes, so
// that memory holds the table's numbers and one block of its text. Stops
// with kCancelled soon after `cancel` (when given) turns true; `progress`
// (when given) is called on the calling thread. On a fault `table` is left
// empty; a table whose numbers the memory cannot hold is kTooLarge, its
// memory given back.
TableFault ReadTrendTable(const std::filesystem::path& path, TrendTable& table,
                          const std::atomic<bool>* cancel = nullptr,
                          const TableProgress& progress = nullptr);

}  // namespace nolvar
