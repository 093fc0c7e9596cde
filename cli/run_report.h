// What the batch converter says about the entries of a run: the report
// file of --report and the summary line every complete run ends with.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/conversion.h"

namespace nolvar {

// The report: UTF-8 (with a byte-order mark, so that spreadsheets take it
// as UTF-8), CR LF line ends, the header "ファイル名,結果,理由", then one
// line per entry of `names`, in list order: the name (see
// PathToVisibleUtf8), what became of it, and why, for a file that gave no
// value or whose reading ended early, and where ("7行目: …"); for a file
// that could not be opened, the system's reason. Fields holding a comma, a
// quote or a line break are quoted.
// REQUIRES: report.entries.size() == names.size().
std::string ReportText(const std::vector<std::filesystem::path>& names, const RunReport& report);

// "書き込んだ行 N、値のないファイル M、読まなかった項目 K", and, when some file gave
// no value and `report_asked` is false, where to learn why.
std::string SummaryLine(const RunReport& report, bool report_asked);

}  // namespace nolvar
