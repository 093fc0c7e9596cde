// The values of nolvar-convert's options that are not free text, read from
// their texts by the converter's own rules, with a message for a text that
// breaks them. Every message is Japanese and names the option and the text.
#pragma once

#include <optional>
#include <string>

namespace nolvar {

// The range of --interval, in seconds: a round at least every day, and not
// so often that the rounds would take the whole machine.
inline constexpr double kMinInterval = 0.01;
inline constexpr double kMaxInterval = 86400;

// A count (--jobs, --io-depth): decimal digits only, fitting in `value`.
std::optional<std::string> ReadCount(const char* option, const std::string& text, unsigned& value);

// --interval: a decimal number of seconds in [kMinInterval, kMaxInterval].
std::optional<std::string> ReadInterval(const char* option, const std::string& text,
                                        double& seconds);

// --start, --end: exactly 14 digits, YYYYMMDDhhmmss. (Parameter files keep
// the window's reading, which takes the leading number of any text.)
std::optional<std::string> CheckTimeText(const char* option, const std::string& text);

// A file the run writes (--report, --save-params): a name, not empty.
std::optional<std::string> CheckFileName(const char* option, const std::string& text);

}  // namespace nolvar
