#include "cli/distinct_outputs.h"

#include "cli/command_line.h"
#include "engine/platform/file_identity.h"
#include "engine/platform/path_text.h"

namespace nolvar {

std::optional<Refusal> RefuseSharedOutputs(const std::vector<NamedOutput>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t k = i + 1; k < outputs.size(); ++k) {
      if (!SameFile(outputs[i].path, outputs[k].path)) continue;
      return Refusal{"出力ファイルが重なっています！ " + outputs[i].name + " (" +
                         PathToUtf8(outputs[i].path) + ") と " + outputs[k].name + " (" +
                         PathToUtf8(outputs[k].path) + ") は同じファイルです",
                     kExitUsage};
    }
  }
  return std::nullopt;
}

}  // namespace nolvar
