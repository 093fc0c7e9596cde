// The values of one batch conversion, resolved from the command line and
// an optional parameter file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "engine/conversion.h"
#include "params/param_view.h"

namespace nolvar {

struct BatchOptions {
  ConvertRequest request;    // what the run converts; FileNames once the folder is listed
  std::string drive;         // as a parameter file names it; empty until known
  ReadParallelism parallel;  // how many files are read at once
};

// Why a command line cannot be converted: the message and the exit status.
struct Refusal {
  std::string message;
  int status;
};

// Resolves `line` into `options`: the window's design values, then the
// parameter file of --params (its drive and folder checked as the window
// would), then every option given explicitly; then lists the data folder.
// Returns the refusal when a step fails.
std::optional<Refusal> ResolveOptions(const CommandLine& line, BatchOptions& options);

// A ParamView over BatchOptions, so that parameter files are read and
// written by the same routines as the window's. Setting a drive succeeds
// when the drive exists; setting a folder when the folder exists
// (refused_folder() names one that does not).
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

  const std::filesystem::path& refused_folder() const { return refused_folder_; }

 private:
  BatchOptions& options_;
  std::filesystem::path refused_folder_;
};

}  // namespace nolvar
