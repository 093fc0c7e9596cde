// The programs' message boxes: a text, a title, a single OK button and no
// icon.
#pragma once

#include <QString>

class QWidget;

namespace nolvar {

// Shows a modal message box over `parent` with `text` and `title`; returns
// when it is closed.
void ShowOkMessage(QWidget* parent, const QString& text, const QString& title);

// Opens a message box over `parent`, modal to its window, and returns at
// once; the box deletes itself when it is closed.
void OpenOkMessage(QWidget* parent, const QString& text, const QString& title);

}  // namespace nolvar
