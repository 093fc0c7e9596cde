#include "cli/interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <system_error>
#include <thread>

#include "cli/end_stopped.h"

namespace nolvar {

void EndProcessNow(int status) { std::_Exit(status); }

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

}  // namespace nolvar
