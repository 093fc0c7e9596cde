// The main window's controls as the designer placed them: one row per
// control, with places and sizes in twips (1/1440 inch, 15 twips to a
// pixel at 96 dpi), and the keyboard focus order.
#pragma once

#include <span>

namespace nolvar {

enum class ControlKind {
  kFrame,            // group box with a caption
  kTextBox,          // single-line text box
  kLabel,            // caption without focus
  kButton,           // push button in the platform's colours
  kGraphicalButton,  // push button drawn in its background colour
  kDriveList,        // drive chooser
  kDirList,          // folder tree
  kFileList,         // file list
  kProgressBar,      // progress bar, 0 to 100
  kStatusBar,        // status bar with one text panel, docked at the bottom
};

inline constexpr int kNoColour = -1;

struct ControlSpec {
  const char* name;  // the control's name, also its objectName
  ControlKind kind;
  const char* parent;  // the frame holding it; nullptr for the window itself
  int left, top;       // twips, relative to the parent
  int width, height;   // twips
  const char* text;    // caption or initial text; nullptr for none
  double points;       // font size of the design font (bold); 0 for the window font
  int colour;          // background 0xRRGGBB, or kNoColour for the platform's
  bool visible;
};

inline constexpr int kClientWidthTwips = 8505;
inline constexpr int kClientHeightTwips = 7320;

// Twips to pixels at 96 dpi, rounded to the nearest pixel.
constexpr int Pixels(int twips) { return (twips * 2 + 15) / 30; }

// Every control, frames before the controls they hold.
std::span<const ControlSpec> LayoutTable();

// The names of the controls that take the keyboard focus, in Tab order;
// Tab after the last one returns to the first.
std::span<const char* const> FocusOrder();

}  // namespace nolvar
