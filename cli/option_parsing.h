// What the batch programs share in reading their command lines with CLI11:
// Japanese help with its columns lined up, "--name=" as an empty text, and
// CLI11's errors and unknown arguments told in Japanese, each message
// prefixed with the program's name (program_name.h).
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"

namespace nolvar {

// An option that takes a text, as --help shows it.
struct TextOption {
  const char* name;  // "--folder"
  CommandLine::Text* text;
  std::string help;
  const char* type;  // the text's kind, "文字列"
};

// The options both programs take alike, each with its --help text.
TextOption FolderOption(CommandLine::Text* text);
TextOption StartOption(CommandLine::Text* text);
TextOption EndOption(CommandLine::Text* text);
TextOption JobsOption(CommandLine::Text* text);
TextOption IoDepthOption(CommandLine::Text* text);

// Each text option of an App and the Text it fills.
using GivenTexts = std::vector<std::pair<CLI::Option*, CommandLine::Text*>>;

// Sets up `app` for ProgramName(): the Japanese labels of its help, -h,
// --help and --version, and unknown arguments kept for ParseArguments.
// REQUIRES: called before any option is added.
void SetUpApp(CLI::App& app);

// Adds `options` to `app` in their order.
GivenTexts AddTextOptions(CLI::App& app, const std::vector<TextOption>& options);

// Parses argv with `app` and marks which of `texts` were given. Returns -1
// when the run should go on; otherwise the exit status, after --help or
// --version printed their text, or after a usage error was reported.
int ParseArguments(CLI::App& app, int argc, char** argv, const GivenTexts& texts);

// Reports a usage error and where to learn the usage; returns its status.
int UsageError(const std::string& message);

}  // namespace nolvar
