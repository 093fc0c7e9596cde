// The console the batch programs run in, where the systems differ
// (console_posix.cc, console_win.cc): the terminal test, the encoding of
// the arguments, and the console's code page.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace nolvar {

// True when `stream` is a terminal.
bool IsTerminal(std::FILE* stream);

// A path from an argument's text as RunInConsole hands it over: UTF-8 on
// Windows, the system's bytes elsewhere.
std::filesystem::path ArgPath(const std::string& arg);

// Runs `run` with the program's arguments and returns its status. On
// Windows the narrow argv and the CRT's console output both speak the ANSI
// code page, while the programs work in UTF-8 (their messages, CLI11,
// ArgPath): `run` gets the wide command line as UTF-8, and a console shows
// UTF-8 while `run` runs. Elsewhere `run` gets argc and argv as they are.
int RunInConsole(int argc, char** argv, int (*run)(int argc, char** argv));

}  // namespace nolvar
