// The command line of nolvar-convert, as the user typed it.
#pragma once

#include <string>

namespace nolvar {

// The exit statuses of the batch programs (see also interrupt.h).
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Each option's text, and whether it was given at all: "--out=" gives an
// empty text, which differs from no --out.
struct CommandLine {
  struct Text {
    std::string value;
    bool given = false;
  };
  Text folder, start, end, freq, out, params, save_params, report;
  unsigned jobs = 0;
  unsigned io_depth = 0;  // files read at once; 0 chooses by itself
  bool follow = false;
  double interval = 10;  // seconds between the rounds of --follow
};

// Reads argv (UTF-8 on Windows, the system's bytes elsewhere) into `line`.
// Returns -1 when the conversion should go on; otherwise the exit status,
// after --help or --version printed their text, or after a usage error was
// reported on stderr.
int ReadCommandLine(int argc, char** argv, CommandLine& line);

}  // namespace nolvar
