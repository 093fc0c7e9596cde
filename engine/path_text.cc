#include "engine/path_text.h"

#include <type_traits>

namespace nolvar {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

#ifdef _WIN32
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
#else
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
#endif

}  // namespace

std::filesystem::path::string_type FolderPrefix(const std::filesystem::path& folder) {
  std::filesystem::path::string_type text = folder.native();
  bool ends_in_separator =
      !text.empty() &&
      (text.back() == std::filesystem::path::preferred_separator || text.back() == '/');
  if (!ends_in_separator) text += std::filesystem::path::preferred_separator;
  return text;
}

std::filesystem::path JoinName(const std::filesystem::path& folder,
                               const std::filesystem::path& name) {
  return std::filesystem::path(FolderPrefix(folder) + name.native());
}

std::string_view NameBytes(const std::filesystem::path& name, std::string& scratch) {
  if constexpr (sizeof(std::filesystem::path::value_type) == 1) {
    return std::string_view(reinterpret_cast<const char*>(name.c_str()), name.native().size());
  } else {
    scratch.clear();
    for (auto unit : name.native()) {
      auto code = static_cast<std::make_unsigned_t<decltype(unit)>>(unit);
      scratch.push_back(code < 0x80 ? static_cast<char>(unit) : '\x80');
    }
    return scratch;
  }
}

std::string PathToUtf8(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string PathToVisibleUtf8(const std::filesystem::path& path) {
  std::string out;
#ifdef _WIN32
  const std::wstring& text = path.native();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t{text[++i]} - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
    } else {
      AppendUtf8(out, unit);
    }
  }
#else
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
#endif
  return out;
}

}  // namespace nolvar
