#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "cli/option_values.h"
#include "engine/defaults.h"

namespace nolvar {
namespace {

// Columns a UTF-8 text takes in a terminal: two for the wide characters of
// East Asian scripts and full-width forms, one for every other character.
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

// CLI11's help pads the option column by bytes; the Japanese labels need
// their width in columns to line the descriptions up.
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

// CLI11 takes "--name=" as a missing value; the converter takes it as an
// empty one, like "--name ''". Returns the arguments with such items split.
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

// Reports a usage error and where to learn the usage; returns its status.
int UsageError(const std::string& message) {
  Say(message);
  std::fprintf(stderr, "使い方は nolvar-convert --help を参照してください。\n");
  return kExitUsage;
}

// The first "--name" of ours that CLI11's English message `what` names, or
// "" when it names none: CLI11 puts the option's name into its messages.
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

// CLI11's parse errors, in the converter's words.
std::string ParseErrorText(const CLI::ParseError& e, const CLI::App& app) {
  const std::string option = OptionIn(e.what(), app);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && !option.empty()) {
    const std::string what = e.what();
    if (what.find("At Most") != std::string::npos) return option + " は1回だけ指定できます";
    return option + " に値がありません";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr && !option.empty()) {
    return option + " の値が正しくありません";  // "--follow=x": a flag takes no text
  }
  // No other error of CLI11 comes from these options; its own words are
  // kept in case one does.
  if (!option.empty()) return option + " の指定が正しくありません (" + e.what() + ")";
  return std::string("オプションの指定が正しくありません (") + e.what() + ")";
}

// Reads the options that are not free text into `line`. Returns the message
// of the first one that is refused.
std::optional<std::string> CheckValues(CommandLine& line, const CommandLine::Text& jobs,
                                       const CommandLine::Text& io_depth,
                                       const CommandLine::Text& interval) {
  std::optional<std::string> problem;
  if (jobs.given) problem = ReadCount("--jobs", jobs.value, line.jobs);
  if (!problem && io_depth.given) problem = ReadCount("--io-depth", io_depth.value, line.io_depth);
  if (!problem && interval.given) {
    if (!line.follow) return "--interval は --follow と一緒に指定してください";
    problem = ReadInterval("--interval", interval.value, line.interval);
  }
  if (!problem && line.start.given) problem = CheckTimeText("--start", line.start.value);
  if (!problem && line.end.given) problem = CheckTimeText("--end", line.end.value);
  if (!problem && line.report.given) problem = CheckFileName("--report", line.report.value);
  if (!problem && line.save_params.given) {
    problem = CheckFileName("--save-params", line.save_params.value);
  }
  return problem;
}

}  // namespace

void Say(const std::string& text) {
  std::fprintf(stderr, "nolvar-convert: %s\n", text.c_str());
  std::fflush(stderr);
}

int ReadCommandLine(int argc, char** argv, CommandLine& line) {
  const std::string table = std::string("ConvFile") +
                            static_cast<char>(std::filesystem::path::preferred_separator) +
                            "<名前>.csv";
  CLI::App app("測定ファイルのフォルダを1つの表(" + table + ")に変換します。", "nolvar-convert");
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->label("Usage", "使い方");
  app.get_formatter()->label("OPTIONS", "オプション");
  app.get_formatter()->label("REQUIRED", "必須");
  app.get_formatter()->label("TEXT", "文字列");
  app.option_defaults()->group("オプション");
  app.set_help_flag("-h,--help", "この説明を表示して終了する")->group("オプション");
  app.set_version_flag("--version", "nolvar-convert " + std::string(kVersionTag),
                       "プログラム名と版数を表示して終了する")
      ->group("オプション");
  // Unknown arguments are kept, and reported below in Japanese.
  app.allow_extras();

  const std::string start_help =
      "開始時刻 YYYYMMDDhhmmss (14桁、既定: " + std::string(kDefaultStartText) + ")";
  const std::string end_help =
      "終了時刻 YYYYMMDDhhmmss (14桁、既定: " + std::string(kDefaultEndText) + ")";
  const std::string out_help =
      "出力ファイル名称 (.csv なし、既定: " + std::string(kDefaultOutName) + ")";
  // The counts and the interval are read as texts too, so that their
  // messages are the converter's own.
  CommandLine::Text jobs, io_depth, interval;
  const struct {
    const char* name;
    CommandLine::Text* text;
    std::string help;
    const char* type;
  } texts[] = {
      {"--folder", &line.folder, "測定ファイルのフォルダ", "文字列"},
      {"--start", &line.start, start_help, "時刻"},
      {"--end", &line.end, end_help, "時刻"},
      {"--freq", &line.freq,
       "周波数(kHz)をカンマ区切りで枠の順に最大20個。空の項目と省略した項目は空欄 "
       "(既定: 画面の初期値 1952008～1952017)",
       "文字列"},
      {"--out", &line.out, out_help, "文字列"},
      {"--jobs", &jobs, "読み込みスレッド数 (0 = CPU数、1 = 逐次、既定: 0)", "整数"},
      {"--io-depth", &io_depth,
       "同時に読むファイル数 (0 = 自動: --jobs の数で始め、ディスクやネットワークを"
       "待つ間は 32 まで増やす、既定: 0)",
       "整数"},
      {"--params", &line.params,
       "パラメタファイルからフォルダ・時刻・周波数を読む (他のオプションが優先)", "文字列"},
      {"--save-params", &line.save_params, "使用する設定をパラメタファイルに格納してから変換する",
       "文字列"},
      {"--report", &line.report, "各ファイルがどうなったか(値がない理由も)をCSVファイルに書く",
       "文字列"},
      {"--interval", &interval, "--follow の間隔(秒、0.01～86400、既定: 10)", "秒数"},
  };
  std::vector<std::pair<CLI::Option*, CommandLine::Text*>> given;
  for (const auto& t : texts) {
    given.emplace_back(app.add_option(t.name, t.text->value, t.help)->option_text(t.type), t.text);
  }
  app.add_flag("--follow", line.follow,
               "変換の後も、一定の間隔でフォルダに加わったファイルを表に加え続ける。"
               "取り込んだファイルは毎回確かめ直す(それに間隔の1/10より長くかかるときは、"
               "新しい1,000個を毎回、すべてを数回に1回)");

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
    // The converter takes no arguments other than options and their values.
    const std::string& first = extras.front();
    return UsageError(first.starts_with("-") ? "不明なオプションです: " + first
                                             : "オプションでない引数です: " + first);
  }
  if (std::optional<std::string> problem = CheckValues(line, jobs, io_depth, interval)) {
    return UsageError(*problem);
  }
  return -1;
}

}  // namespace nolvar
