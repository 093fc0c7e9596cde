/*
 * Makes the application folder by entering the data root and then the folder itself, and names the
 * versioned resume file there.
 */
#include "params/app_folder.h"

#include <system_error>

#include "engine/defaults.h"
#include "engine/platform/path_text.h"

namespace nolvar {

std::filesystem::path PrepareAppFolder() {
  std::error_code ec;
  std::filesystem::path root = AppDataRoot();
  if (!root.empty()) {
    std::filesystem::create_directories(root, ec);
    std::filesystem::current_path(root, ec);
  }
  std::filesystem::create_directory("NolvarFileConvert", ec);
  std::filesystem::current_path("NolvarFileConvert", ec);
  std::filesystem::path here = std::filesystem::current_path(ec);
  // Each call resets ec, so only a failure to read the final current directory returns an empty
  // path.
  return ec ? std::filesystem::path() : here;
}

std::filesystem::path ResumeFile(const std::filesystem::path& app_folder) {
  return JoinName(app_folder, std::string("resume_") + kVersionTag + ".txt");
}

}  // namespace nolvar
