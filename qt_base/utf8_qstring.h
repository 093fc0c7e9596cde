// The engine's messages and status texts, which are UTF-8, as Qt's texts.
#pragma once

#include <QString>
#include <string>

namespace nolvar {

inline QString QStringFromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace nolvar
