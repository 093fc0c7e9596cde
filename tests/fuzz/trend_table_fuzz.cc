// ParseTrendTable on any bytes: it never fails, and what it keeps is
// consistent: one value per kept row in every column, finite times and
// values (a gap is NaN), columns in table order behind the six date
// columns, and every line counted at most once.
//
// Input: the bytes of a table file.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "trend/trend_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolvar;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TrendTable table;
  const TableFault fault = ParseTrendTable(bytes, table);
  FUZZ_CHECK(fault == TableFault::kNone || fault == TableFault::kEmpty ||
             fault == TableFault::kNotATable);
  FUZZ_CHECK((fault == TableFault::kEmpty) == bytes.empty());
  if (fault != TableFault::kNone) return 0;

  std::size_t line_ends = 1;  // a last line without an end counts too
  for (char c : bytes) line_ends += c == '\r' || c == '\n';
  FUZZ_CHECK(table.times.size() + static_cast<std::size_t>(table.bad_date_rows) <= line_ends);
  FUZZ_CHECK((table.bad_date_rows == 0) == (table.first_bad_date_line == 0));
  FUZZ_CHECK((table.bad_values == 0) == (table.first_bad_value_line == 0));
  for (double t : table.times) FUZZ_CHECK(std::isfinite(t));
  int previous = 5;
  for (const TrendColumn& column : table.columns) {
    FUZZ_CHECK(column.table_column > previous);
    previous = column.table_column;
    FUZZ_CHECK(!column.heading.empty());
    FUZZ_CHECK(column.values.size() == table.times.size());
    bool any = false;
    for (double v : column.values) {
      FUZZ_CHECK(std::isnan(v) || std::isfinite(v));
      any = any || !std::isnan(v);
    }
    // A column without a value in any row is listed apart; one with values
    // only in rows left out for their dates stays.
    FUZZ_CHECK(any || table.bad_date_rows > 0);
    FUZZ_CHECK(any == !std::isnan(column.lowest));
  }
  return 0;
}
