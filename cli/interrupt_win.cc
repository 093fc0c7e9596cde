#include "cli/interrupt.h"

#include <windows.h>

#include <cstdlib>

#include "cli/end_stopped.h"

namespace nolvar {
namespace {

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

}  // namespace

void EndProcessNow(int status) {
  // Not ExitProcess: its clean-up could wait for a lock a stopped thread
  // holds.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  std::_Exit(status);
}

void EndCleanlyWhenStopped() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace nolvar
