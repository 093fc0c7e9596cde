// Builds the main window's controls from the layout table.
#pragma once

#include <QString>
#include <map>

class QWidget;

namespace nolvar {

// Creates every control of the layout table as a child of `window` or of
// its frame, named (objectName) after its row, at its place, with its text,
// font, colour and visibility, and chains the keyboard focus in the
// table's order. Returns the controls by name; `window` owns them.
std::map<QString, QWidget*> BuildControls(QWidget* window);

}  // namespace nolvar
