// How a stopped run ends, shared by interrupt.cc and the per-system files
// that notice the stop (interrupt_posix.cc, interrupt_win.cc).
#pragma once

namespace nolvar {

// Says on stderr that the run was stopped, removes its temporary files and
// ends the process with `status`, or with the status of EndStoppedWith.
// Runs on a thread of its own, while the run's threads go on until the
// process ends.
[[noreturn]] void EndStopped(int status);

// Ends the process with `status` at once, without the clean-up of exit(),
// which could wait for a lock a stopped thread holds.
[[noreturn]] void EndProcessNow(int status);

}  // namespace nolvar
