// The run of nolvar-occupancy, below each system's entry point.
#pragma once

namespace nolvar {

// Runs nolvar-occupancy on `argv` (UTF-8 on Windows) and returns its exit
// status; any exception that reaches it (no memory) is a message and a
// failure.
int RunOccupancyGuarded(int argc, char** argv);

}  // namespace nolvar
