// The values of one batch conversion, gathered from the command line and
// an optional parameter file.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "engine/meas_types.h"
#include "params/param_view.h"

namespace nolvar {

struct BatchOptions {
  std::filesystem::path folder;
  std::string drive;  // as a parameter file names it; empty until known
  std::string start;
  std::string end;
  FreqBoxes freq;
  std::filesystem::path out_name;
  unsigned jobs = 0;
};

// A ParamView over BatchOptions, so that parameter files are read and
// written by the same routines as the window's. Setting a drive succeeds
// when the drive exists; setting a folder when the folder exists.
class BatchParamView : public ParamView {
 public:
  explicit BatchParamView(BatchOptions& options) : options_(options) {}

  std::string GetDrive() override;
  bool SetDrive(const std::string& drive) override;
  std::string GetFolder() override;
  bool SetFolder(const std::string& folder) override;
  std::string GetTimeText(int k) override;
  void SetTimeText(int k, const std::string& text) override;
  std::string GetFreqText(int i) override;
  void SetFreqText(int i, const std::string& text) override;

  bool drive_failed() const { return drive_failed_; }
  bool folder_failed() const { return folder_failed_; }

 private:
  BatchOptions& options_;
  bool drive_failed_ = false;
  bool folder_failed_ = false;
};

}  // namespace nolvar
