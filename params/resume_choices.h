// ResumeChoices: what the main window's resume file says about the data
// folder and the time window, read without touching any window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace nolvar {

struct ResumeChoices {
  // The data folder of the resume file's second line; empty when the file
  // has none.
  std::filesystem::path folder;
  // The two time boxes, as the window left them; the window's own design
  // values when the file does not hold them.
  std::string start_text;
  std::string end_text;
  // The lowest and highest frequency (kHz) of the frequency boxes that
  // hold one; those of the window's design values when none does.
  std::int32_t low_khz = 0;
  std::int32_t high_khz = 0;
};

// Reads the resume file at `resume` (a missing or short file gives what it
// holds, the rest as the window would start with). The folder is taken
// even when it no longer exists; the caller checks.
ResumeChoices ReadResumeChoices(const std::filesystem::path& resume);

// The resume file of the main window on this machine (see ResumeFile), found
// without creating the application folder.
std::filesystem::path MainWindowResumeFile();

}  // namespace nolvar
