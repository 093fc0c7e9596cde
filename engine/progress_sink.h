// ProgressSink: how a conversion run reports back to its front end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace nolvar {

// The line a failure message adds when another program holds the table
// open, so that it cannot be replaced.
inline constexpr char kCloseElsewhereAndRetry[] =
    "表が他のプログラムで開かれています。そのプログラムで表を閉じてから、もう一度変換してください"
    "。";

// Implemented by the window, the batch converter and the tests. Texts are
// UTF-8. Every call comes from the thread that called RunConversion.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;

  // Enables or disables the front end's convert command.
  virtual void SetConvertEnabled(bool enabled) = 0;
  // Shows progress; `percent` runs from 0 to 100.
  virtual void SetProgress(float percent) = 0;
  // Sets the status text.
  virtual void SetStatus(const std::string& text) = 0;
  // Tells that the run has reached entry k of the n listed, just before the
  // status text that says so ("k/n 処理中", and "n/n 処理完了" at the end),
  // for a front end that shows the counts in its own way. By default it
  // does nothing: the window shows the status text.
  virtual void SetEntry(std::size_t /*k*/, std::size_t /*n*/) {}
  // Shows a message with a title and one OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& text, const std::string& title) = 0;

  // Shows the message of a failure on the file `path` for the system's
  // `reason`. By default ShowMessage(FailureText(what, path, reason), title):
  // the window's message names no reason; a text front end may add it.
  virtual void ShowFailure(const std::string& what, const std::filesystem::path& path,
                           const std::error_code& reason, const std::string& title);
};

// `what`, a line break and the path; when another program holds the file
// open, one more line asking to close it there and convert again.
std::string FailureText(const std::string& what, const std::filesystem::path& path,
                        const std::error_code& reason);

}  // namespace nolvar
