#include "cli/interrupt.h"

#include <atomic>
#include <cstdio>

#include "cli/console.h"
#include "cli/end_stopped.h"
#include "cli/program_name.h"
#include "engine/platform/atomic_file.h"

namespace nolvar {
namespace {

// What stopping ends with, when EndStoppedWith() set it.
std::atomic<int> stop_status{-1};
std::atomic<const char*> stop_text{"中断しました！"};

}  // namespace

void EndStopped(int status) {
  if (stop_status >= 0) status = stop_status;
  // On a terminal the progress bar's line is ended first.
  std::fprintf(stderr, "%s%s: %s\n", IsTerminal(stderr) ? "\n" : "", ProgramName(),
               stop_text.load());
  std::fflush(stderr);
  AtomicFile::AbandonAll();
  EndProcessNow(status);
}

void EndStoppedWith(int status, const char* text) {
  stop_text = text;
  stop_status = status;
}

}  // namespace nolvar
