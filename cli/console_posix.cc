#include "cli/console.h"

#include <unistd.h>

namespace nolvar {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::filesystem::path ArgPath(const std::string& arg) { return std::filesystem::path(arg); }

int RunInConsole(int argc, char** argv, int (*run)(int argc, char** argv)) {
  return run(argc, argv);
}

}  // namespace nolvar
