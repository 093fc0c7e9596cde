// The window's message box.
#pragma once

#include <QString>

class QWidget;

namespace nolvar {

// Shows a modal message box over `parent` with `text`, `title`, a single OK
// button and no icon; returns when it is closed.
void ShowOkMessage(QWidget* parent, const QString& text, const QString& title);

}  // namespace nolvar
