/*
 * Builds a failure message from the caller's text and the path as UTF-8. When the reason means
 * another program holds the file, it adds a line asking the user to close it there and convert
 * again.
 */
#include "engine/progress_sink.h"

#include "engine/platform/error_text.h"
#include "engine/platform/path_text.h"

namespace nolvar {

void ProgressSink::ShowFailure(const std::string& what, const std::filesystem::path& path,
                               const std::error_code& reason, const std::string& title) {
  ShowMessage(FailureText(what, path, reason), title);
}

std::string FailureText(const std::string& what, const std::filesystem::path& path,
                        const std::error_code& reason) {
  std::string text = what + "\n" + PathToUtf8(path);
  if (HeldByAnotherProgram(reason)) text += std::string("\n") + kCloseElsewhereAndRetry;
  return text;
}

}  // namespace nolvar
