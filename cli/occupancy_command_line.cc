#include "cli/occupancy_command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <vector>

#include "cli/option_values.h"
#include "engine/defaults.h"
#include "engine/spectrum/centi_level.h"

namespace nolvar {
namespace {

constexpr char kProgram[] = "nolvar-occupancy";

// Columns a UTF-8 text takes in a terminal: two for the wide characters of
// East Asian scripts and full-width forms, one for every other character
// (as nolvar-convert's help counts them).
std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    width += wide ? 2 : 1;
    i += length;
  }
  return width;
}

// Lines the descriptions up by the labels' width in columns.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* opt, bool is_positional) const override {
    const std::string name = "  " + make_option_name(opt, is_positional) + make_option_opts(opt);
    const std::size_t width = DisplayWidth(name);
    std::string line = name;
    if (width >= column_width_) {
      line += "\n" + std::string(column_width_, ' ');
    } else {
      line.append(column_width_ - width, ' ');
    }
    return line + make_option_desc(opt) + "\n";
  }
};

// "--name=" is an empty value, as "--name ''" (CLI11 takes it as none).
std::vector<std::string> SplitEmptyValues(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 3 && a.starts_with("--") && a.back() == '=' && a.find('=') == a.size() - 1) {
      args[i].pop_back();
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::string());
      ++i;
    }
  }
  return args;
}

int UsageError(const std::string& message) {
  SayOccupancy(message);
  std::fprintf(stderr, "使い方は %s --help を参照してください。\n", kProgram);
  return kExitUsage;
}

// The first "--name" of ours that CLI11's message `what` names, or "".
std::string OptionIn(const std::string& what, const CLI::App& app) {
  std::size_t best = std::string::npos;
  std::string name;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& long_name : option->get_lnames()) {
      const std::string dashed = "--" + long_name;
      for (std::size_t at = what.find(dashed); at != std::string::npos;
           at = what.find(dashed, at + 1)) {
        const std::size_t end = at + dashed.size();
        const bool alone =
            (at == 0 || what[at - 1] == ' ') &&
            (end == what.size() || what[end] == ' ' || what[end] == ':' || what[end] == ',');
        if (alone && at < best) best = at, name = dashed;
      }
    }
  }
  return name;
}

std::string ParseErrorText(const CLI::ParseError& e, const CLI::App& app) {
  const std::string option = OptionIn(e.what(), app);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && !option.empty()) {
    if (std::string(e.what()).find("At Most") != std::string::npos) {
      return option + " は1回だけ指定できます";
    }
    return option + " に値がありません";
  }
  if (!option.empty()) return option + " の指定が正しくありません (" + e.what() + ")";
  return std::string("オプションの指定が正しくありません (") + e.what() + ")";
}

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

void SayOccupancy(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", kProgram, text.c_str());
  std::fflush(stderr);
}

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
      kProgram);
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->label("Usage", "使い方");
  app.get_formatter()->label("OPTIONS", "オプション");
  app.get_formatter()->label("REQUIRED", "必須");
  app.get_formatter()->label("TEXT", "文字列");
  app.option_defaults()->group("オプション");
  app.set_help_flag("-h,--help", "この説明を表示して終了する")->group("オプション");
  app.set_version_flag("--version", std::string(kProgram) + " " + kVersionTag,
                       "プログラム名と版数を表示して終了する")
      ->group("オプション");
  app.allow_extras();

  CommandLine::Text jobs, io_depth;
  const std::string start_help =
      "開始時刻 YYYYMMDDhhmmss (14桁、既定: " + std::string(kDefaultStartText) + ")";
  const std::string end_help =
      "終了時刻 YYYYMMDDhhmmss (14桁、既定: " + std::string(kDefaultEndText) + ")";
  const struct {
    const char* name;
    CommandLine::Text* text;
    std::string help;
    const char* type;
  } texts[] = {
      {"--folder", &line.folder, "測定ファイルのフォルダ", "文字列"},
      {"--start", &line.start, start_help, "時刻"},
      {"--end", &line.end, end_help, "時刻"},
      {"--low", &line.low, "周波数範囲の下端(kHz、必須)", "kHz"},
      {"--high", &line.high, "周波数範囲の上端(kHz、必須、下端から1,000,000 kHz まで)", "kHz"},
      {"--threshold", &line.threshold,
       "しきい値: レベル(dBm) か auto[+dB] (各記録の雑音レベル(範囲内のレベルの10パーセンタイル)"
       "+ dB、既定: auto+6)",
       "しきい値"},
      {"--interval", &line.interval, "集計の区間: 15m、1h、1d、all (窓全体) (既定: 1h)", "区間"},
      {"--channels", &line.channels,
       "チャネル割り当て 下端:幅:数 (kHz)。周波数の代わりにチャネルの帯域電力で集計する (数は"
       "100,000 まで)",
       "割り当て"},
      {"--limit", &line.limit, "限度(dBm): 限度以上が続いた記録の区間を限度超過の表に書く", "dBm"},
      {"--out", &line.out,
       "出力ファイル名称 (-frequency.csv などの前の部分、既定: Occupancy。フォルダを含む名前は"
       "そのまま使う)",
       "文字列"},
      {"--jobs", &jobs, "読み込みスレッド数 (0 = CPU数、1 = 逐次、既定: 0)", "整数"},
      {"--io-depth", &io_depth,
       "同時に読むファイル数 (0 = 自動: --jobs の数で始め、ディスクやネットワークを"
       "待つ間は 32 まで増やす、既定: 0)",
       "整数"},
      {"--params", &line.params, "パラメタファイルからフォルダ・時刻を読む (他のオプションが優先)",
       "文字列"},
  };
  std::vector<std::pair<CLI::Option*, CommandLine::Text*>> given;
  for (const auto& t : texts) {
    given.emplace_back(app.add_option(t.name, t.text->value, t.help)->option_text(t.type), t.text);
  }

  std::vector<std::string> split = SplitEmptyValues(argc, argv);
  std::vector<char*> split_argv;
  for (std::string& a : split) split_argv.push_back(a.data());
  try {
    app.parse(static_cast<int>(split_argv.size()), split_argv.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageError(ParseErrorText(e, app));
  }
  for (auto& [option, text] : given) text->given = option->count() > 0;
  if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
    const std::string& first = extras.front();
    return UsageError(first.starts_with("-") ? "不明なオプションです: " + first
                                             : "オプションでない引数です: " + first);
  }
  if (std::optional<std::string> problem = CheckValues(line, jobs, io_depth)) {
    return UsageError(*problem);
  }
  return -1;
}

}  // namespace nolvar
