#include "cli/run_report.h"

#include "engine/path_text.h"

namespace nolvar {
namespace {

const char* FateText(EntryFate fate) {
  switch (fate) {
    case EntryFate::kRow:
      return "行を書き込み";
    case EntryFate::kNoValue:
      return "値なし";
    case EntryFate::kOutsideWindow:
      return "時間範囲外";
    case EntryFate::kNotMeasurement:
      return "名前が測定ファイルでない";
    case EntryFate::kNotRegular:
      return "通常のファイルでない";
    case EntryFate::kNotOpened:
      return "開けない";
    case EntryFate::kNotReached:
      return "読まず(変換は終了済み)";
  }
  return "";
}

std::string WhyText(const EntryReport& entry) {
  const std::string at = std::to_string(entry.line) + "行目: ";
  switch (entry.why) {
    case ReadEnd::kNoDataSection:
      return "[DATA 行がない";
    case ReadEnd::kEndAfterDataLine:
      return "[DATA 行の直後でファイルが終わる";
    case ReadEnd::kBadFrequency:
      return at + "周波数が数値でないか範囲外";
    case ReadEnd::kBadValue:
      return at + "選択周波数の値が空か数値でない";
    case ReadEnd::kNoChosenFrequency:
      return "選択周波数の行がない";
    case ReadEnd::kReadError:
      return "読み込みエラー";
    default:
      return "";
  }
}

// The field as CSV: quoted, with its quotes doubled, when it needs to be.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string ReportText(const std::vector<std::filesystem::path>& names, const RunReport& report) {
  std::string text =
      "\xEF\xBB\xBF"
      "ファイル名,結果,理由\r\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const EntryReport& entry = report.entries[i];
    text += Field(PathToUtf8(names[i])) + "," + FateText(entry.fate) + ",";
    if (entry.fate == EntryFate::kNoValue) text += WhyText(entry);
    text += "\r\n";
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
