// AtomicFile: a file that appears under its name only when complete.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace nolvar {

// Writes under a temporary name beside the final path and moves the file
// over the final path only on Commit(), so a failed or abandoned write
// never leaves a half file under the final name and never destroys an
// older file there. Destroying an AtomicFile without a successful Commit()
// removes its temporary file.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file for `final_path`. Returns false when it
  // cannot be created or when `final_path` is a folder.
  bool Open(const std::filesystem::path& final_path);

  // Appends bytes; a failure is remembered and reported by ok() and Commit().
  void Write(std::string_view bytes);

  // True while every write so far has succeeded.
  bool ok() const { return ok_; }

  // Flushes, closes and moves the file over the final path. Returns false
  // (and removes the temporary file) when anything failed.
  // REQUIRES: Open() succeeded.
  bool Commit();

 private:
  bool FlushBuffer();
  void Discard();

  std::filesystem::path final_path_;
  std::filesystem::path temp_path_;
  std::filebuf file_;
  std::string buffer_;
  bool ok_ = false;
};

}  // namespace nolvar
