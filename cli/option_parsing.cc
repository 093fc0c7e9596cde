#include "cli/option_parsing.h"

#include <cstdio>
#include <memory>

#include "cli/program_name.h"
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

// CLI11 takes "--name=" as a missing value; the programs take it as an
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

// CLI11's parse errors, in the programs' words.
std::string ParseErrorText(const CLI::ParseError& e, const CLI::App& app) {
  const std::string option = OptionIn(e.what(), app);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && !option.empty()) {
    const std::string what = e.what();
    if (what.find("At Most") != std::string::npos) return option + " は1回だけ指定できます";
    return option + " に値がありません";
  }
  if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr && !option.empty()) {
    return option + " の値が正しくありません";  // "--version=x": a flag takes no text
  }
  // No other error of CLI11 comes from these options; its own words are
  // kept in case one does.
  if (!option.empty()) return option + " の指定が正しくありません (" + e.what() + ")";
  return std::string("オプションの指定が正しくありません (") + e.what() + ")";
}

}  // namespace

TextOption FolderOption(CommandLine::Text* text) {
  return {"--folder", text, "測定ファイルのフォルダ", "文字列"};
}

TextOption StartOption(CommandLine::Text* text) {
  return {"--start", text,
          "開始時刻 YYYYMMDDhhmmss (14桁、既定: " + std::string(kDefaultStartText) + ")", "時刻"};
}

TextOption EndOption(CommandLine::Text* text) {
  return {"--end", text,
          "終了時刻 YYYYMMDDhhmmss (14桁、既定: " + std::string(kDefaultEndText) + ")", "時刻"};
}

TextOption JobsOption(CommandLine::Text* text) {
  return {"--jobs", text, "読み込みスレッド数 (0 = CPU数、1 = 逐次、既定: 0)", "整数"};
}

TextOption IoDepthOption(CommandLine::Text* text) {
  return {"--io-depth", text,
          "同時に読むファイル数 (0 = 自動: --jobs の数で始め、ディスクやネットワークを"
          "待つ間は 32 まで増やす、既定: 0)",
          "整数"};
}

void SetUpApp(CLI::App& app) {
  app.formatter(std::make_shared<HelpFormatter>());
  app.get_formatter()->label("Usage", "使い方");
  app.get_formatter()->label("OPTIONS", "オプション");
  app.get_formatter()->label("REQUIRED", "必須");
  app.get_formatter()->label("TEXT", "文字列");
  app.option_defaults()->group("オプション");
  app.set_help_flag("-h,--help", "この説明を表示して終了する")->group("オプション");
  app.set_version_flag("--version", std::string(ProgramName()) + " " + kVersionTag,
                       "プログラム名と版数を表示して終了する")
      ->group("オプション");
  // Unknown arguments are kept, and ParseArguments reports them in Japanese.
  app.allow_extras();
}

GivenTexts AddTextOptions(CLI::App& app, const std::vector<TextOption>& options) {
  GivenTexts texts;
  for (const TextOption& o : options) {
    texts.emplace_back(app.add_option(o.name, o.text->value, o.help)->option_text(o.type), o.text);
  }
  return texts;
}

int ParseArguments(CLI::App& app, int argc, char** argv, const GivenTexts& texts) {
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
  for (const auto& [option, text] : texts) text->given = option->count() > 0;
  if (const std::vector<std::string> extras = app.remaining(); !extras.empty()) {
    // The programs take no arguments other than options and their values.
    const std::string& first = extras.front();
    return UsageError(first.starts_with("-") ? "不明なオプションです: " + first
                                             : "オプションでない引数です: " + first);
  }
  return -1;
}

int UsageError(const std::string& message) {
  Say(message);
  std::fprintf(stderr, "使い方は %s --help を参照してください。\n", ProgramName());
  return kExitUsage;
}

}  // namespace nolvar
