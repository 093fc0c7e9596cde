// The processor time of the calling thread.
#pragma once

#include <chrono>

namespace nolvar {

// The processor time the calling thread has used so far, user and system;
// zero where the system cannot tell.
std::chrono::steady_clock::duration ThreadCpuTime();

}  // namespace nolvar
