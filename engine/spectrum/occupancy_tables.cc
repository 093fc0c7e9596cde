/*
 * Formats an occupancy result as three CSV texts: one row per cell (interval by column), one per
 * recording and one per exceedance run. Each text begins with kBom and a Header block of "#
 * key,value" lines that describe the request and the file counts. A blank line follows, then a
 * heading line and the rows, and every line ends in kEol. Numbers are fixed two-decimal text built
 * from doubles (Level) or from hundredths (Centi, Percent), and times come from StampText.
 */
#include "engine/spectrum/occupancy_tables.h"

#include <charconv>
#include <cstdio>

#include "engine/format/csv_field.h"
#include "engine/platform/path_text.h"

namespace nolvar {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr char kEol[] = "\r\n";

// A level with two decimals, rounded from its exact value.
std::string Level(double value) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  // If to_chars fails, the field becomes empty.
  return ec == std::errc() ? std::string(text, end) : std::string();
}

// Hundredths as a number with two decimals.
std::string Centi(std::int64_t centi) {
  // Sign and magnitude are printed apart so that values between -1 and 0 keep their sign: -5 gives
  // -0.05, while dividing -5 by 100 alone would give 0.
  const std::int64_t magnitude = centi < 0 ? -centi : centi;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", centi < 0 ? "-" : "",
                static_cast<long long>(magnitude / 100), static_cast<long long>(magnitude % 100));
  return text;
}

// part / whole as a percentage with two decimals, rounded half up.
// REQUIRES: whole > 0.
std::string Percent(std::uint64_t part, std::uint64_t whole) {
  // This is part * 10000 / whole rounded half up, in hundredths of a percent: 1 of 8 gives 20008 /
  // 16 = 1250, shown as 12.50, and 1 of 800 gives 20800 / 1600 = 13, shown as 0.13 for an exact
  // 0.125.
  return Centi(static_cast<std::int64_t>((part * 20000 + whole) / (2 * whole)));
}

std::string IntervalText(OccupancyInterval interval) {
  // kAll and any value outside the named cases print the whole-range text.
  switch (interval) {
    case OccupancyInterval::k15Minutes:
      return "15分 (15m)";
    case OccupancyInterval::kHour:
      return "1時間 (1h)";
    case OccupancyInterval::kDay:
      return "1日 (1d)";
    case OccupancyInterval::kAll:
      break;
  }
  return "全体 (all: 最初の記録から)";
}

// The "# key,value" lines and the empty line after them.
std::string Header(const char* table, const OccupancyRequest& request,
                   const OccupancyResult& result) {
  std::string out = kBom;
  auto line = [&](const std::string& key, const std::string& value) {
    // Only the values go through CsvField; the keys are written as they are.
    out += "# " + key + "," + CsvField(value) + kEol;
  };
  line("表", table);
  line("フォルダ", PathToVisibleUtf8(request.data_folder));
  line("開始時刻", request.start_text);
  line("終了時刻", request.end_text);
  line("下限周波数(kHz)", std::to_string(request.low_khz));
  line("上限周波数(kHz)", std::to_string(request.high_khz));
  const OccupancyThreshold& threshold = request.threshold;
  line("しきい値", threshold.automatic ? "自動: 雑音レベル + " + Centi(threshold.centi) + " dB"
                                       : "固定: " + Centi(threshold.centi) + " dBm");
  line("雑音レベル",
       "各記録の範囲内のレベルの" + std::to_string(kNoiseFloorPercentile) +
           "パーセンタイル (最近順位、0.01 dB単位): 帯域の90%までが占有されていても雑音を表す");
  line("区間", IntervalText(request.interval));
  if (request.channels) {
    const ChannelPlan& plan = *request.channels;
    line("チャネル",
         std::to_string(plan.start) + ":" + std::to_string(plan.width) + ":" +
             std::to_string(plan.count) +
             " (下端:幅:数 kHz、帯域電力で判定、範囲の端をまたぐチャネルには標本がない)");
    if (threshold.automatic) {
      line("チャネルのしきい値", "雑音レベル + 10·log10(" + std::to_string(plan.width) +
                                     ") = " + Centi(result.channel_offset_centi) + " dB + " +
                                     Centi(threshold.centi) + " dB");
    }
  } else {
    line("チャネル", "なし (1 kHzごと)");
  }
  line("限度", request.limit_centi ? Centi(*request.limit_centi) + " dBm"
                                   : std::string("なし (限度超過は --limit で指定)"));
  line("一覧のファイル", std::to_string(result.listed));
  line("選択したファイル", std::to_string(result.selected));
  line("読んだファイル", std::to_string(result.read));
  // Files without values are the files that were read but gave no line in the range.
  line("値のないファイル", std::to_string(result.read - result.with_values));
  line("日付でない名前のファイル", std::to_string(result.undated));
  if (result.undated > 0) line("最初の日付でない名前", PathToVisibleUtf8(result.first_undated));
  out += kEol;
  return out;
}

std::string FrequencyTable(const OccupancyRequest& request, const OccupancyResult& result) {
  std::string out = Header(result.channels ? "チャネル別" : "周波数別", request, result);
  out += std::string("区間開始,") + (result.channels ? "チャネル下端(kHz)" : "周波数(kHz)") +
         ",標本数,占有数,占有率(%),最大(dBm),最小(dBm),平均(dBm)" + kEol;
  const std::size_t columns = result.column_khz.size();
  for (std::size_t i = 0; i < result.interval_start.size(); ++i) {
    const std::string start = StampText(result.interval_start[i]) + ",";
    for (std::size_t c = 0; c < columns; ++c) {
      // Cells are laid out interval by interval, with the columns inside each interval, as
      // ComputeOccupancy fills them.
      const OccupancyCell& cell = result.cells[i * columns + c];
      out += start + std::to_string(result.column_khz[c]) + "," + std::to_string(cell.samples) +
             "," + std::to_string(cell.occupied);
      // A cell with no samples still shows its zero counts, and its percent and levels are left
      // empty.
      if (cell.samples > 0) {
        out += "," + Percent(cell.occupied, cell.samples) + "," + Level(cell.max) + "," +
               Level(cell.min) + "," + Level(cell.mean);
      } else {
        out += ",,,,";
      }
      out += kEol;
    }
  }
  return out;
}

std::string RecordingTable(const OccupancyRequest& request, const OccupancyResult& result) {
  std::string out = Header("記録別", request, result);
  out += std::string(
             "記録時刻,ファイル名,雑音レベル(dBm),しきい値(dBm),帯域占有率(%),帯域電力(dBm),"
             "ピークレベル(dBm),ピーク周波数(kHz)") +
         kEol;
  for (const RecordingFigures& r : result.recordings) {
    out += StampText(r.seconds) + "," + CsvField(PathToVisibleUtf8(r.name));
    // A recording with no levels in the range gets its stamp and name and six empty fields.
    if (r.levels > 0) {
      out += "," + Centi(r.floor_centi) + "," + Centi(r.threshold_centi) + "," +
             Percent(r.occupied, r.levels) + "," + Level(r.band_power) + "," + Level(r.peak) + "," +
             std::to_string(r.peak_khz);
    } else {
      out += ",,,,,,";
    }
    out += kEol;
  }
  return out;
}

std::string ExceedanceTable(const OccupancyRequest& request, const OccupancyResult& result) {
  std::string out = Header("限度超過", request, result);
  out += std::string("開始,終了,") + (result.channels ? "チャネル下端(kHz)" : "周波数(kHz)") +
         ",記録数,ピークレベル(dBm),ピーク時刻" + kEol;
  for (const Exceedance& e : result.exceedances) {
    // first, last and peak_at are indexes into result.recordings, which are in time order, so last
    // - first + 1 is the number of consecutive recordings in the run.
    out += StampText(result.recordings[e.first].seconds) + "," +
           StampText(result.recordings[e.last].seconds) + "," +
           std::to_string(result.column_khz[e.column]) + "," +
           std::to_string(e.last - e.first + 1) + "," + Level(e.peak) + "," +
           StampText(result.recordings[e.peak_at].seconds) + kEol;
  }
  return out;
}

}  // namespace

std::string StampText(std::int64_t seconds) {
  // Splits the stamp into a day and a second of the day, rounding down: -1 gives rest 86399 on day
  // -1, one second before midnight.
  std::int64_t days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) rest += 86400, --days;
  // The civil date of a day count (the inverse of DaysFromCivil).
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

OccupancyTables OccupancyTableTexts(const OccupancyRequest& request,
                                    const OccupancyResult& result) {
  // Each table is built on its own from the same request and result.
  return {FrequencyTable(request, result), RecordingTable(request, result),
          ExceedanceTable(request, result)};
}

}  // namespace nolvar
