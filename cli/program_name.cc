#include "cli/program_name.h"

#include <atomic>
#include <cstdio>

namespace nolvar {
namespace {

// Atomic: the thread that reports a stop reads it.
std::atomic<const char*> program_name{"nolvar-convert"};

}  // namespace

void SetProgramName(const char* name) { program_name = name; }

const char* ProgramName() { return program_name.load(); }

void Say(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", ProgramName(), text.c_str());
  std::fflush(stderr);
}

}  // namespace nolvar
