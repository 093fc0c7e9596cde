// ParamView: how the parameter file routines reach the front end's values.
#pragma once

#include <string>

namespace nolvar {

// Implemented by the window (and by the batch converter and the tests).
// Texts are bytes in the system's narrow encoding (the ANSI code page on
// Windows, UTF-8 elsewhere), exactly as the controls hold them.
class ParamView {
 public:
  virtual ~ParamView() = default;

  virtual std::string GetDrive() = 0;
  // Selects the drive the text names and runs the drive change. Returns
  // false only when the drive cannot be selected at all.
  virtual bool SetDrive(const std::string& drive) = 0;

  virtual std::string GetFolder() = 0;
  // Shows the folder and runs the folder change. Returns false when the
  // folder does not exist.
  virtual bool SetFolder(const std::string& folder) = 0;

  // k = 0 (start) or 1 (end).
  virtual std::string GetTimeText(int k) = 0;
  virtual void SetTimeText(int k, const std::string& text) = 0;

  // i = 0 to 19.
  virtual std::string GetFreqText(int i) = 0;
  virtual void SetFreqText(int i, const std::string& text) = 0;
};

}  // namespace nolvar
