#include "narrow_text.h"

namespace nolvar {

#ifdef _WIN32
std::string PathToNarrow(const std::filesystem::path& path) { return path.string(); }
std::filesystem::path NarrowToPath(const std::string& text) { return std::filesystem::path(text); }
#else
std::string PathToNarrow(const std::filesystem::path& path) { return path.native(); }
std::filesystem::path NarrowToPath(const std::string& text) { return std::filesystem::path(text); }
#endif

}  // namespace nolvar
