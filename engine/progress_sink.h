// ProgressSink: how a conversion run reports back to its front end.
#pragma once

#include <string>

namespace nolvar {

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
  // Shows a message with a title and one OK button; returns when it is closed.
  virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
};

}  // namespace nolvar
