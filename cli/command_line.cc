#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <sstream>
#include <vector>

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

}  // namespace

void Say(const std::string& text) {
  std::fprintf(stderr, "nolvar-convert: %s\n", text.c_str());
  std::fflush(stderr);
}

std::filesystem::path ArgPath(const std::string& arg) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
#else
  return std::filesystem::path(arg);
#endif
}

int ReadCommandLine(int argc, char** argv, CommandLine& line) {
  CLI::App app("測定ファイルのフォルダを1つの表(ConvFile\\<名前>.csv)に変換します。",
               "nolvar-convert");
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->label("Usage", "使い方");
  app.get_formatter()->label("OPTIONS", "オプション");
  app.get_formatter()->label("REQUIRED", "必須");
  app.get_formatter()->label("TEXT", "文字列");
  app.get_formatter()->label("UINT", "整数");
  app.option_defaults()->group("オプション");
  app.set_help_flag("-h,--help", "この説明を表示して終了する")->group("オプション");
  app.set_version_flag("--version", std::string(kVersionTag), "版数を表示して終了する")
      ->group("オプション");

  const std::string start_help =
      "開始時刻 YYYYMMDDhhmmss (既定: " + std::string(kDefaultStartText) + ")";
  const std::string end_help =
      "終了時刻 YYYYMMDDhhmmss (既定: " + std::string(kDefaultEndText) + ")";
  const std::string out_help =
      "出力ファイル名称 (.csv なし、既定: " + std::string(kDefaultOutName) + ")";
  const struct {
    const char* name;
    CommandLine::Text* text;
    std::string help;
  } texts[] = {
      {"--folder", &line.folder, "測定ファイルのフォルダ"},
      {"--start", &line.start, start_help},
      {"--end", &line.end, end_help},
      {"--freq", &line.freq,
       "周波数(kHz)をカンマ区切りで枠の順に最大20個。空の項目と省略した項目は空欄 "
       "(既定: 画面の初期値 1952008～1952017)"},
      {"--out", &line.out, out_help},
  };
  std::vector<std::pair<CLI::Option*, CommandLine::Text*>> given;
  for (const auto& t : texts)
    given.emplace_back(app.add_option(t.name, t.text->value, t.help), t.text);
  app.add_option("--jobs", line.jobs, "読み込みスレッド数 (0 = CPU数、1 = 逐次、既定: 0)");
  app.add_option("--io-depth", line.io_depth,
                 "同時に読むファイル数 (0 = 自動: --jobs の数で始め、ディスクやネットワークを"
                 "待つ間は 32 まで増やす、既定: 0)");
  given.emplace_back(
      app.add_option("--params", line.params.value,
                     "パラメタファイルからフォルダ・時刻・周波数を読む (他のオプションが優先)"),
      &line.params);
  given.emplace_back(app.add_option("--save-params", line.save_params.value,
                                    "使用する設定をパラメタファイルに格納してから変換する"),
                     &line.save_params);
  CLI::Option* follow =
      app.add_flag("--follow", line.follow,
                   "変換の後も、一定の間隔でフォルダに加わったファイルを表に加え続ける");
  app.add_option("--interval", line.interval, "--follow の間隔(秒、既定: 10)")
      ->needs(follow)
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            double seconds = 0;
            std::istringstream in(text);
            return in >> seconds && seconds > 0 ? "" : "正の秒数を指定してください";
          },
          ""))
      ->option_text("秒数");
  given.emplace_back(app.add_option("--report", line.report.value,
                                    "各ファイルがどうなったか(値がない理由も)をCSVファイルに書く"),
                     &line.report);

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
    Say(e.what());
    std::fprintf(stderr, "使い方は nolvar-convert --help を参照してください。\n");
    return kExitUsage;
  }
  for (auto& [option, text] : given) text->given = option->count() > 0;
  return -1;
}

}  // namespace nolvar
