/*
 * POSIX takes texts from the reason's own category, and never reports a held file.
 */
#include "engine/platform/error_text.h"

namespace nolvar {

std::string ErrorText(const std::error_code& reason) {
  return reason ? reason.message() : std::string();
}

bool HeldByAnotherProgram(const std::error_code& /*reason*/) { return false; }

}  // namespace nolvar
