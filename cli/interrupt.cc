#include "cli/interrupt.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "cli/console_sink.h"
#include "engine/atomic_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#endif

namespace nolvar {
namespace {

// What stopping ends with, when EndStoppedWith() set it.
std::atomic<int> stop_status{-1};
std::atomic<const char*> stop_text{"中断しました！"};

// Removes the run's temporary files and ends the process. Runs on a thread
// of its own, while the run's threads go on until the process ends.
[[noreturn]] void EndStopped(int status) {
  if (stop_status >= 0) status = stop_status;
  // On a terminal the progress bar's line is ended first.
  std::fprintf(stderr, "%snolvar-convert: %s\n", IsTerminal(stderr) ? "\n" : "", stop_text.load());
  std::fflush(stderr);
  AtomicFile::AbandonAll();
#ifdef _WIN32
  // Not ExitProcess: its clean-up could wait for a lock a stopped thread
  // holds.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
  std::_Exit(status);
}

#ifdef _WIN32

constexpr int kStoppedByCtrlC = 130;   // 128 + SIGINT
constexpr int kStoppedByHangUp = 129;  // 128 + SIGHUP

// The system calls it on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      EndStopped(kStoppedByCtrlC);
    case CTRL_CLOSE_EVENT:
      EndStopped(kStoppedByHangUp);
    default:
      return FALSE;
  }
}

#endif

}  // namespace

void EndStoppedWith(int status, const char* text) {
  stop_text = text;
  stop_status = status;
}

#ifdef _WIN32

void EndCleanlyWhenStopped() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

#else

void EndCleanlyWhenStopped() {
  // The signals are blocked in every thread and taken by one that waits
  // for them, where removing files is safe, unlike in a signal handler.
  static sigset_t stops;
  sigemptyset(&stops);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  try {
    std::thread([] {
      int signal = 0;
      while (sigwait(&stops, &signal) != 0) {
      }
      EndStopped(128 + signal);
    }).detach();
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);  // no thread: stop as before
  }
}

#endif

}  // namespace nolvar
