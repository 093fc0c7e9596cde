#include "qt_base/display.h"

#include <cstdlib>

namespace nolvar {

bool HasDisplay() {
#ifdef __APPLE__
  return true;
#else
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#endif
}

}  // namespace nolvar
