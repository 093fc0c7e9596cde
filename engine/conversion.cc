#include "engine/conversion.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <thread>

#include "engine/format/numbers.h"
#include "engine/format/table_writer.h"
#include "engine/platform/path_text.h"
#include "engine/read_ahead.h"

namespace nolvar {
namespace {

constexpr char kFileTitle[] = "ファイル変換";

EntryReport ReportOf(const MeasReading& reading) {
  if (reading.found) return {EntryFate::kRow, reading.end, reading.line, reading.error};
  switch (reading.end) {
    case ReadEnd::kNotOpened:
      return {EntryFate::kNotOpened, reading.end, 0, reading.error};
    case ReadEnd::kNotRegular:
      return {EntryFate::kNotRegular, reading.end, 0, {}};
    default:
      return {EntryFate::kNoValue, reading.end, reading.line, reading.error};
  }
}

// Ends a run that got past its checks without a table: the button comes
// back before the message, and progress and status are cleared after it.
RunOutcome Fail(ProgressSink& sink, const std::string& what, const std::filesystem::path& path,
                const std::error_code& reason) {
  sink.SetConvertEnabled(true);
  sink.ShowFailure(what, path, reason, kFileTitle);
  sink.SetProgress(0);
  sink.SetStatus("");
  return RunOutcome::kFailed;
}

}  // namespace

int BuildFreqTable(const FreqBoxes& texts, FreqTable& freq) {
  std::int32_t high = -1000000000, low = 1000000000;
  for (int i = 0; i < kFreqSlots; ++i) {
    if (texts[i].empty() || texts[i] == " ") {
      freq[i] = -1;
      continue;
    }
    std::optional<std::int32_t> value = ParseInt32(texts[i]);
    if (!value) return i;
    freq[i] = *value;
    if (*value > high) high = *value;
    if (*value < low) low = *value;
  }
  freq[kLowSlot] = low;
  freq[kHighSlot] = high;
  return -1;
}

RunOutcome RunConversion(const ConvertRequest& request, ProgressSink& sink,
                         const RunOptions& options) {
  const double start = ParseLeadingNumber(request.StartText);
  const double end = ParseLeadingNumber(request.EndText);
  if (end < start) {
    sink.ShowMessage("時間が逆です！", "開始終了時間指定");
    return RunOutcome::kRefused;
  }
  FreqTable freq{};
  if (int bad = BuildFreqTable(request.FreqTexts, freq); bad >= 0) {
    sink.ShowMessage("周波数" + std::to_string(bad + 1) + "番目の指定が数値でないか範囲外です！",
                     "周波数指定");
    return RunOutcome::kRefused;
  }

  sink.SetConvertEnabled(false);
  sink.SetProgress(0);
  sink.SetStatus("");

  const std::filesystem::path out_path = TablePath(request.DataFolder, request.OutName);
  std::error_code ec;
  // Only ConvFile itself is made; a folder inside the output name must exist.
  std::filesystem::create_directory(TableFolder(request.DataFolder), ec);
  TableFile table;
  if (!table.Open(out_path))
    return Fail(sink, "出力ファイルを作成できません！", out_path, table.error());
  const std::vector<RunCompanion>& companions = options.companions;
  std::vector<AtomicFile> companion_files(companions.size());
  for (std::size_t i = 0; i < companions.size(); ++i) {
    if (!companion_files[i].Open(companions[i].path)) {
      return Fail(sink, companions[i].failure, companions[i].path, companion_files[i].error());
    }
  }

  const std::size_t n = request.FileNames.size();
  const std::string total = std::to_string(n);
  std::string status;  // "k/n 処理中", built in place for every entry
  auto show_entry = [&](std::size_t k) {
    char count[24];
    status.assign(count, std::to_chars(count, count + sizeof count, k).ptr);
    status.append("/").append(total).append(" 処理中");
    sink.SetEntry(k, n);
    sink.SetStatus(status);
    sink.SetProgress(static_cast<float>((static_cast<double>(k) * 100) / static_cast<double>(n)));
  };
  RunReport report;
  const bool reporting = options.report != nullptr || !companions.empty();
  report.entries.resize(reporting ? n : 0);
  if (!ConvertEntries(request.DataFolder, request.FileNames, start, end, freq, options.parallel,
                      table, report.state, reporting ? &report.entries : nullptr, show_entry)) {
    return Fail(sink, "出力ファイルに書き込めません！", out_path, table.error());
  }

  sink.SetProgress(100);
  sink.SetEntry(n, n);
  sink.SetStatus(total + "/" + total + " 処理完了");
  // Every file complete on the disk first, then the moves: a failure before
  // the moves replaces nothing.
  for (std::size_t i = 0; i < companions.size(); ++i) {
    companion_files[i].Write(companions[i].contents(request.FileNames, report));
    if (!companion_files[i].Prepare()) {
      return Fail(sink, companions[i].failure, companions[i].path, companion_files[i].error());
    }
  }
  if (!table.Prepare())
    return Fail(sink, "出力ファイルに書き込めません！", out_path, table.error());
  for (std::size_t i = 0; i < companions.size(); ++i) {
    if (!companion_files[i].Publish()) {
      return Fail(sink, companions[i].failure, companions[i].path, companion_files[i].error());
    }
  }
  if (!table.Publish())
    return Fail(sink, "出力ファイルに書き込めません！", out_path, table.error());
  if (options.report != nullptr) *options.report = std::move(report);
  sink.SetConvertEnabled(true);
  sink.ShowMessage("完了しました！", kFileTitle);
  sink.SetProgress(0);
  sink.SetStatus("");
  return RunOutcome::kDone;
}

bool ConvertEntries(const std::filesystem::path& folder,
                    const std::vector<std::filesystem::path>& names, double start, double end,
                    const FreqTable& freq, const ReadParallelism& parallel, TableFile& table,
                    RunState& state, std::vector<EntryReport>* fates,
                    const std::function<void(std::size_t k)>& on_entry) {
  // Which entries are read is known from the names alone, so reading ahead
  // opens exactly the files the loop below takes.
  std::vector<NameStep> steps;
  std::vector<const std::filesystem::path*> to_read;
  std::string name_bytes;
  if (!state.stopped) {
    for (const std::filesystem::path& name : names) {
      steps.push_back(StepOfName(name, start, end, name_bytes));
      if (steps.back() == NameStep::kStop) break;
      if (steps.back() == NameStep::kRead) to_read.push_back(&name);
    }
  }
  ReadAhead reader(folder, std::move(to_read), freq, parallel);

  for (std::size_t k = 1; k <= names.size(); ++k) {
    if (k > steps.size()) break;  // an earlier part of the listing had stopped the run
    on_entry(k);
    EntryReport* fate = fates != nullptr ? &(*fates)[k - 1] : nullptr;
    switch (steps[k - 1]) {
      case NameStep::kNotMeasurement:
        if (fate != nullptr) fate->fate = EntryFate::kNotMeasurement;
        continue;
      case NameStep::kOutsideWindow:
        if (fate != nullptr) fate->fate = EntryFate::kOutsideWindow;
        continue;
      case NameStep::kStop:
        if (fate != nullptr) fate->fate = EntryFate::kOutsideWindow;
        state.stopped = true;
        return true;
      case NameStep::kRead:
        break;
    }
    MeasReading reading = reader.Take();
    if (fate != nullptr) *fate = ReportOf(reading);
    if (reading.has_write) state.date1 = std::move(reading.date1);
    if (!reading.found) continue;
    MakeOutpFile(table, state.datacounter, freq, state.date1, reading.data);
    ++state.datacounter;
    if (!table.ok()) return false;
  }
  return true;
}

}  // namespace nolvar
