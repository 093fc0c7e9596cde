// A control's text as the parameter file holds it: the system's narrow
// encoding (the ANSI code page on Windows, UTF-8 elsewhere; see
// params/param_view.h), and back.
#pragma once

#include <QString>
#include <string>

namespace nolvar {

std::string NarrowFromQString(const QString& text);
QString QStringFromNarrow(const std::string& text);

}  // namespace nolvar
