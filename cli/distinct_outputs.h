// The check that the files one run of the batch converter writes are
// different files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_options.h"

namespace nolvar {

// A file the run writes, and what names it for the user: "表" or the option.
struct NamedOutput {
  std::string name;
  std::filesystem::path path;
};

// Refuses (as a usage error) a run two of whose outputs are one file,
// however they are named: through links, "..", or another letter case
// where the system ignores case. Writing both would leave one of them
// replaced by the other.
std::optional<Refusal> RefuseSharedOutputs(const std::vector<NamedOutput>& outputs);

}  // namespace nolvar
