#include "engine/platform/path_text.h"

namespace nolvar {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The length of the UTF-8 character at the start of `text`: 1 to 4, or 0
// when it is not one (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, a character cut short).
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  char32_t c, least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string PathToVisibleUtf8(const std::filesystem::path& path) {
  std::string out;
  const std::string_view bytes = path.native();
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8Length(bytes.substr(i));
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(bytes[i++]);
      out.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 0xF]);
    } else {
      if (bytes[i] == '\\') out += '\\';
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace nolvar
