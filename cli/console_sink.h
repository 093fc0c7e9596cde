// ConsoleSink: the batch programs' ProgressSink.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/progress_sink.h"

namespace nolvar {

// Draws a progress bar with k/n and files per second on `err` while it is a
// terminal (nothing otherwise), and prints every message of the run on
// `err`, prefixed with the program's name (program_name.h). Does not own
// `err`.
class ConsoleSink : public ProgressSink {
 public:
  ConsoleSink(std::FILE* err, bool interactive);

  void SetConvertEnabled(bool enabled) override;
  void SetProgress(float percent) override;
  void SetStatus(const std::string& text) override;
  void SetEntry(std::size_t k, std::size_t n) override;
  void ShowMessage(const std::string& text, const std::string& title) override;
  // "<what> <path>: <reason>" on one line, and the line that asks to close
  // the table in another program where that is the reason.
  void ShowFailure(const std::string& what, const std::filesystem::path& path,
                   const std::error_code& reason, const std::string& title) override;

 private:
  void DrawBar(bool force);
  void ClearBar();

  std::FILE* err_;
  const bool interactive_;
  bool bar_shown_ = false;
  float percent_ = 0;
  std::string counts_;  // "k/n"
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_draw_;
  std::size_t done_ = 0;  // k
};

}  // namespace nolvar
