// The system's reasons of failures, as the messages show them.
#pragma once

#include <string>
#include <system_error>

namespace nolvar {

// Reasons of the engine's own, for failures that are no system call's.
enum class EngineError {
  // An output's name is a device, FIFO or socket, which is never replaced.
  kNotRegularFile = 1,
};

std::error_code make_error_code(EngineError e);

// The reason as UTF-8 text for a message, without a final line break: the
// C library's text on POSIX systems ("No space left on device"), the
// system's own in its language on Windows. Empty for an empty reason.
std::string ErrorText(const std::error_code& reason);

// True when `reason` says that another program holds the file open in a
// way that keeps it from being replaced (Windows: a sharing or lock
// violation, as when a spreadsheet shows the table); never elsewhere.
bool HeldByAnotherProgram(const std::error_code& reason);

}  // namespace nolvar

template <>
struct std::is_error_code_enum<nolvar::EngineError> : std::true_type {};
