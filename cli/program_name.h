// The name of the running batch program, which begins each of its messages
// on stderr ("nolvar-convert: ...", "nolvar-occupancy: ...").
#pragma once

#include <string>

namespace nolvar {

// Names the running program from now on; "nolvar-convert" until called.
// REQUIRES: `name` lives until the process ends.
void SetProgramName(const char* name);

// The name SetProgramName gave. Safe to call from any thread.
const char* ProgramName();

// Prints "<program>: <text>" on stderr.
void Say(const std::string& text);

}  // namespace nolvar
