// The application folder and the resume file inside it.
#pragma once

#include <filesystem>

namespace nolvar {

// The machine-wide (Windows: the ProgramData known folder) or per-user
// (elsewhere: $XDG_DATA_HOME, else ~/.local/share) data folder in which
// the application folder is made.
std::filesystem::path AppDataRoot();

// Creates the data root and "NolvarFileConvert" inside it, making each the
// current directory in turn; a failing step is passed over. Returns the
// current directory at the end, which becomes the application folder.
std::filesystem::path PrepareAppFolder();

// app_folder + "resume_(V1.30).txt".
std::filesystem::path ResumeFile(const std::filesystem::path& app_folder);

}  // namespace nolvar
