// How the batch programs end when the user stops them.
#pragma once

namespace nolvar {

// From now on, when the user stops the program (POSIX: SIGINT, SIGTERM,
// SIGHUP; Windows: Ctrl+C, Ctrl+Break, closing the console), the
// temporary files of the run are removed, so that ConvFile holds the older
// table as it was, a line says so on stderr, and the process ends with
// 128 + the signal's number (130 for Ctrl+C and Ctrl+Break, 143 for
// SIGTERM, 129 for SIGHUP and a closed console).
// REQUIRES: called once, before any other thread is started.
void EndCleanlyWhenStopped();

// From now on, stopping ends the process with `status` and says `text`
// instead (following a folder, which the user ends this way).
void EndStoppedWith(int status, const char* text);

}  // namespace nolvar
