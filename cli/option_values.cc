#include "cli/option_values.h"

#include <charconv>
#include <cmath>

namespace nolvar {
namespace {

// "<option> の値「<text>」は<what>ではありません"
std::string NotA(const char* option, const std::string& text, const std::string& what) {
  return std::string(option) + " の値「" + text + "」は" + what + "ではありません";
}

}  // namespace

std::optional<std::string> ReadCount(const char* option, const std::string& text, unsigned& value) {
  const char* end = text.data() + text.size();
  unsigned read = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, read);
  // from_chars takes no sign, so "-1" and "+1" fail here as they should.
  if (text.empty() || error != std::errc() || stop != end) {
    return NotA(option, text, "0～" + std::to_string(~0u) + "の整数");
  }
  value = read;
  return std::nullopt;
}

std::optional<std::string> ReadInterval(const char* option, const std::string& text,
                                        double& seconds) {
  const char* end = text.data() + text.size();
  double read = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, read);
  // NaN fails every comparison, so it is refused with the infinities.
  if (text.empty() || error != std::errc() || stop != end || !(read >= kMinInterval) ||
      !(read <= kMaxInterval)) {
    static_assert(kMinInterval == 0.01 && kMaxInterval == 86400, "the text below names them");
    return NotA(option, text, "0.01～86400の秒数");
  }
  seconds = read;
  return std::nullopt;
}

std::optional<std::string> CheckTimeText(const char* option, const std::string& text) {
  bool digits = text.size() == 14;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (digits) return std::nullopt;
  return NotA(option, text, "時刻") + ": YYYYMMDDhhmmss の14桁の数字で指定してください";
}

std::optional<std::string> CheckFileName(const char* option, const std::string& text) {
  if (!text.empty()) return std::nullopt;
  return std::string(option) + " の値が空です: ファイル名を指定してください";
}

}  // namespace nolvar
