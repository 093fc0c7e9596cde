#include "params/narrow_text.h"

namespace nolvar {

std::string PathToNarrow(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path NarrowToPath(const std::string& text) { return std::filesystem::path(text); }

}  // namespace nolvar
