#include "cli/occupancy_command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>

#include "cli/option_parsing.h"
#include "cli/option_values.h"
#include "cli/program_name.h"
#include "engine/spectrum/centi_level.h"

namespace nolvar {
namespace {

std::string NotA(const char* option, const std::string& text, const std::string& what) {
  return std::string(option) + " の値「" + text + "」は" + what + "ではありません";
}

// A whole number of kHz (optional sign, digits) that fits in 32 bits.
std::optional<std::int32_t> ReadKhz(const std::string& text) {
  const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
  const char* end = text.data() + text.size();
  std::int32_t value = 0;
  if (begin != text.data() && begin != end && *begin == '-') return std::nullopt;  // "+-5"
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (begin == end || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<std::string> ReadThreshold(const std::string& text, OccupancyThreshold& threshold) {
  if (text == "auto") {
    threshold = {true, 600};
    return std::nullopt;
  }
  if (text.starts_with("auto+")) {
    if (std::optional<std::int32_t> margin = ReadCentiText(text.substr(5));
        margin && *margin >= 0 && !text.substr(5).starts_with('+')) {
      threshold = {true, *margin};
      return std::nullopt;
    }
    return NotA("--threshold", text, "auto+dB (0～327.67、小数2桁まで)");
  }
  if (std::optional<std::int32_t> level = ReadCentiText(text)) {
    threshold = {false, *level};
    return std::nullopt;
  }
  return NotA("--threshold", text, "レベル(dBm、±327.67まで、小数2桁まで)か auto か auto+dB");
}

std::optional<std::string> ReadIntervalName(const std::string& text, OccupancyInterval& interval) {
  static constexpr struct {
    const char* name;
    OccupancyInterval interval;
  } kNames[] = {{"15m", OccupancyInterval::k15Minutes},
                {"1h", OccupancyInterval::kHour},
                {"1d", OccupancyInterval::kDay},
                {"all", OccupancyInterval::kAll}};
  for (const auto& n : kNames) {
    if (text == n.name) {
      interval = n.interval;
      return std::nullopt;
    }
  }
  return NotA("--interval", text, "15m、1h、1d、all のどれか");
}

std::optional<std::string> ReadChannels(const std::string& text, ChannelPlan& plan) {
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  std::optional<std::int32_t> start, width, count;
  if (second != std::string::npos) {
    start = ReadKhz(text.substr(0, first));
    width = ReadKhz(text.substr(first + 1, second - first - 1));
    count = ReadKhz(text.substr(second + 1));
  }
  if (!start || !width || !count || *width < 1 || *count < 1 ||
      std::int64_t{*start} + std::int64_t{*width} * *count - 1 > INT32_MAX) {
    return NotA("--channels", text,
                "チャネル割り当て 下端:幅:数 (kHz の整数、幅と数は1以上、上端が32ビットに収まる)");
  }
  if (*count > kMaxChannels) {
    return "--channels のチャネル数 " + std::to_string(*count) + " が多すぎます (" +
           std::to_string(kMaxChannels) + " まで)";
  }
  plan = {*start, *width, *count};
  return std::nullopt;
}

// Reads the options that are not free text into `line`. Returns the message
// of the first one that is refused.
std::optional<std::string> CheckValues(OccupancyLine& line, const CommandLine::Text& jobs,
                                       const CommandLine::Text& io_depth) {
  std::optional<std::string> problem;
  if (jobs.given) problem = ReadCount("--jobs", jobs.value, line.jobs);
  if (!problem && io_depth.given) problem = ReadCount("--io-depth", io_depth.value, line.io_depth);
  if (!problem && line.start.given) problem = CheckTimeText("--start", line.start.value);
  if (!problem && line.end.given) problem = CheckTimeText("--end", line.end.value);
  if (problem) return problem;
  for (auto [name, text, value] : {std::tuple{"--low", &line.low, &line.low_khz},
                                   std::tuple{"--high", &line.high, &line.high_khz}}) {
    if (!text->given) return std::string(name) + " で周波数(kHz)を指定してください";
    std::optional<std::int32_t> khz = ReadKhz(text->value);
    if (!khz) return NotA(name, text->value, "周波数(kHz の整数)");
    *value = *khz;
  }
  if (line.low_khz > line.high_khz) {
    return "周波数範囲が逆です！ --low " + std::to_string(line.low_khz) + " が --high " +
           std::to_string(line.high_khz) + " より大きい";
  }
  if (std::int64_t{line.high_khz} - line.low_khz > kMaxRangeKhz) {
    return "周波数範囲が広すぎます (--high - --low は " + std::to_string(kMaxRangeKhz) +
           " kHz まで)";
  }
  if (line.threshold.given) problem = ReadThreshold(line.threshold.value, line.threshold_value);
  if (!problem && line.interval.given) {
    problem = ReadIntervalName(line.interval.value, line.interval_value);
  }
  if (!problem && line.channels.given) {
    line.channel_plan.emplace();
    problem = ReadChannels(line.channels.value, *line.channel_plan);
  }
  if (!problem && line.limit.given) {
    line.limit_centi = ReadCentiText(line.limit.value);
    if (!line.limit_centi) {
      problem = NotA("--limit", line.limit.value, "レベル(dBm、±327.67まで、小数2桁まで)");
    }
  }
  if (!problem && line.out.given) problem = CheckFileName("--out", line.out.value);
  return problem;
}

}  // namespace

std::optional<std::int32_t> ReadCentiText(const std::string& text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  std::int64_t centi = 0;
  std::size_t digits = 0, decimals = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 6; ++i, ++digits) {
    centi = centi * 10 + (text[i] - '0');
  }
  centi *= 100;
  if (digits > 0 && i < text.size() && text[i] == '.') {
    ++i;
    for (std::int64_t scale = 10;
         i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 2;
         ++i, ++decimals, scale /= 10) {
      centi += (text[i] - '0') * scale;
    }
    if (decimals == 0) return std::nullopt;
  }
  if (digits == 0 || i != text.size() || centi > kCentiBound) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -centi : centi);
}

int ReadOccupancyLine(int argc, char** argv, OccupancyLine& line) {
  CLI::App app(
      "測定ファイルのフォルダから、周波数範囲の占有率(しきい値以上の標本の割合)を区間ごとに求め、"
      "周波数別・記録別・限度超過の3つの表(ConvFile の <名前>-frequency.csv、-recording.csv、"
      "-exceedance.csv)に書きます。",
      ProgramName());
  SetUpApp(app);

  CommandLine::Text jobs, io_depth;
  const GivenTexts given = AddTextOptions(
      app,
      {
          FolderOption(&line.folder),
          StartOption(&line.start),
          EndOption(&line.end),
          {"--low", &line.low, "周波数範囲の下端(kHz、必須)", "kHz"},
          {"--high", &line.high, "周波数範囲の上端(kHz、必須、下端から1,000,000 kHz まで)", "kHz"},
          {"--threshold", &line.threshold,
           "しきい値: レベル(dBm) か auto[+dB] "
           "(各記録の雑音レベル(範囲内のレベルの10パーセンタイル)"
           "+ dB、既定: auto+6)",
           "しきい値"},
          {"--interval", &line.interval, "集計の区間: 15m、1h、1d、all (窓全体) (既定: 1h)",
           "区間"},
          {"--channels", &line.channels,
           "チャネル割り当て 下端:幅:数 (kHz)。周波数の代わりにチャネルの帯域電力で集計する (数は"
           "100,000 まで)",
           "割り当て"},
          {"--limit", &line.limit, "限度(dBm): 限度以上が続いた記録の区間を限度超過の表に書く",
           "dBm"},
          {"--out", &line.out,
           "出力ファイル名称 (-frequency.csv などの前の部分、既定: Occupancy。フォルダを含む名前は"
           "そのまま使う)",
           "文字列"},
          JobsOption(&jobs),
          IoDepthOption(&io_depth),
          {"--params", &line.params,
           "パラメタファイルからフォルダ・時刻を読む (他のオプションが優先)", "文字列"},
      });

  if (int status = ParseArguments(app, argc, argv, given); status >= 0) return status;
  if (std::optional<std::string> problem = CheckValues(line, jobs, io_depth)) {
    return UsageError(*problem);
  }
  return -1;
}

}  // namespace nolvar
