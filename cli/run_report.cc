#include "cli/run_report.h"

#include <iterator>

#include "engine/format/csv_field.h"
#include "engine/platform/error_text.h"
#include "engine/platform/path_text.h"

namespace nolvar {
namespace {

// The texts of EntryFate, in its order.
constexpr const char* kFateTexts[] = {
    "行を書き込み",              // kRow
    "値なし",                    // kNoValue
    "時間範囲外",                // kOutsideWindow
    "名前が測定ファイルでない",  // kNotMeasurement
    "通常のファイルでない",      // kNotRegular
    "開けない",                  // kNotOpened
    "読まず(変換は終了済み)",    // kNotReached
};
static_assert(std::size(kFateTexts) == static_cast<std::size_t>(EntryFate::kNotReached) + 1);

// Why a reading ended, in the order of ReadEnd; "N行目: " goes before the
// text where the reading names a line.
constexpr const char* kWhyTexts[] = {
    "",                                                          // kValue
    "",                                                          // kNotOpened (a fate of its own)
    "",                                                          // kNotRegular (a fate of its own)
    "[DATA 行がない",                                            // kNoDataSection
    "LF だけの行末は行の区切りにならない (行末は CR LF か CR)",  // kLoneLineFeeds
    "[DATA 行の直後でファイルが終わる",                          // kEndAfterDataLine
    "周波数が数値でないか範囲外",                                // kBadFrequency
    "カンマが32767バイト目より後にあり行を分けられない",         // kFarComma
    "選択周波数の値が空か数値でない",                            // kBadValue
    "選択周波数の行がない",                                      // kNoChosenFrequency
    "読み込みエラー",                                            // kReadError
};
static_assert(std::size(kWhyTexts) == static_cast<std::size_t>(ReadEnd::kReadError) + 1);

std::string WhyText(const EntryReport& entry) {
  std::string text = kWhyTexts[static_cast<std::size_t>(entry.why)];
  if (entry.line > 0) text = std::to_string(entry.line) + "行目: " + text;
  if (entry.why == ReadEnd::kReadError && entry.error) text += ": " + ErrorText(entry.error);
  return text;
}

// The third field of an entry's line: why a file gave no value or ended
// early, or why it could not be opened.
std::string ReasonOf(const EntryReport& entry) {
  switch (entry.fate) {
    case EntryFate::kNotOpened:
      return ErrorText(entry.error);
    case EntryFate::kNoValue:
    case EntryFate::kRow:
      return WhyText(entry);
    default:
      return std::string();
  }
}

}  // namespace

std::string ReportText(const std::vector<std::filesystem::path>& names, const RunReport& report) {
  std::string text =
      "\xEF\xBB\xBF"
      "ファイル名,結果,理由\r\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const EntryReport& entry = report.entries[i];
    text += CsvField(PathToVisibleUtf8(names[i])) + "," +
            kFateTexts[static_cast<std::size_t>(entry.fate)] + "," + CsvField(ReasonOf(entry)) +
            "\r\n";
  }
  return text;
}

std::string SummaryLine(const RunReport& report, bool report_asked) {
  std::size_t rows = 0, no_value = 0, passed_over = 0;
  for (const EntryReport& entry : report.entries) {
    if (entry.fate == EntryFate::kRow) {
      ++rows;
    } else if (entry.fate == EntryFate::kNoValue) {
      ++no_value;
    } else {
      ++passed_over;
    }
  }
  std::string line = "書き込んだ行 " + std::to_string(rows) + "、値のないファイル " +
                     std::to_string(no_value) + "、読まなかった項目 " + std::to_string(passed_over);
  if (no_value > 0 && !report_asked) line += " (値のない理由は --report FILE で確かめられます)";
  return line;
}

}  // namespace nolvar
