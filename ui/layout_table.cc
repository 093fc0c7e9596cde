/*
 * Holds the main window's design as two constant tables: one row per control, and the Tab order
 * given by control name. Each frame's row comes before the rows of the controls it holds, and
 * every name in the focus order appears in the control table. The frequency boxes sit in two
 * columns of ten: FreqText(0) to (9) at left 120 and (10) to (19) at left 1560, each 360 twips
 * below the one before. Pixels turns these places into pixels; for example, StartDate(1)'s left of
 * 2880 twips becomes (5760 + 15) / 30 = 192.
 */
#include "ui/layout_table.h"

#include "engine/defaults.h"

namespace nolvar {
namespace {

using K = ControlKind;

// The frequency boxes' initial texts come from DefaultFreqTexts().
// clang-format off
constexpr ControlSpec kControls[] = {
    {"Frame1", K::kFrame, nullptr, 720, 120, 5655, 975, "　　開始<年月日時分秒>       ～　  終了<年月日時分秒>", 9, kNoColour, true},
    {"StartDate(0)", K::kTextBox, "Frame1", 120, 240, 2535, 345, kDefaultStartText, 14.25, kNoColour, true},
    {"StartDate(1)", K::kTextBox, "Frame1", 2880, 240, 2535, 345, kDefaultEndText, 14.25, kNoColour, true},
    {"Label2", K::kLabel, "Frame1", 720, 600, 3615, 255, "形式：YYYYMMDDTTMMSS", 14.25, 0xFFFF00, true},
    {"Frame4", K::kFrame, nullptr, 6480, 120, 1215, 975, "パラメタ", 0, 0xC0FFFF, true},
    {"SaveParam", K::kButton, "Frame4", 120, 240, 855, 255, "格納", 9, kNoColour, true},
    {"LoadParam", K::kButton, "Frame4", 120, 600, 855, 255, "読出し", 9, kNoColour, true},
    {"Frame3", K::kFrame, nullptr, 240, 1200, 4695, 615, "出力ファイル名称", 9.75, kNoColour, true},
    {"OutputFile", K::kTextBox, "Frame3", 120, 240, 4455, 285, kDefaultOutName, 12, kNoColour, true},
    {"Convert", K::kGraphicalButton, nullptr, 5160, 1320, 1695, 615, "変換開始", 15.75, 0xC0FFC0, true},
    {"FileCreate", K::kButton, nullptr, 7680, 1440, 615, 375, "Command1", 0, kNoColour, false},
    {"Frame2", K::kFrame, nullptr, 120, 1920, 3015, 4815, "選択周波数(kHz)", 9, kNoColour, true},
    {"Label3", K::kLabel, "Frame2", 360, 240, 1095, 255, "低↓→高", 12, 0xFFFF00, true},
    {"AllPaste", K::kGraphicalButton, "Frame2", 1680, 240, 1095, 280, "全ペースト", 9, 0xFFC0FF, true},
    {"FboxClear", K::kGraphicalButton, "Frame2", 240, 600, 1095, 300, "全クリア", 9, 0xFFFF00, true},
    {"FreqDefault", K::kGraphicalButton, "Frame2", 1680, 600, 1095, 255, "デフォルト", 9, 0xC0FFC0, true},
    {"FreqText(0)", K::kTextBox, "Frame2", 120, 1080, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(1)", K::kTextBox, "Frame2", 120, 1440, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(2)", K::kTextBox, "Frame2", 120, 1800, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(3)", K::kTextBox, "Frame2", 120, 2160, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(4)", K::kTextBox, "Frame2", 120, 2520, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(5)", K::kTextBox, "Frame2", 120, 2880, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(6)", K::kTextBox, "Frame2", 120, 3240, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(7)", K::kTextBox, "Frame2", 120, 3600, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(8)", K::kTextBox, "Frame2", 120, 3960, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(9)", K::kTextBox, "Frame2", 120, 4320, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(10)", K::kTextBox, "Frame2", 1560, 1080, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(11)", K::kTextBox, "Frame2", 1560, 1440, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(12)", K::kTextBox, "Frame2", 1560, 1800, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(13)", K::kTextBox, "Frame2", 1560, 2160, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(14)", K::kTextBox, "Frame2", 1560, 2520, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(15)", K::kTextBox, "Frame2", 1560, 2880, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(16)", K::kTextBox, "Frame2", 1560, 3240, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(17)", K::kTextBox, "Frame2", 1560, 3600, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(18)", K::kTextBox, "Frame2", 1560, 3960, 1335, 375, nullptr, 12, kNoColour, true},
    {"FreqText(19)", K::kTextBox, "Frame2", 1560, 4320, 1335, 375, nullptr, 12, kNoColour, true},
    {"FolderSelectFrame", K::kFrame, nullptr, 3240, 2040, 5175, 4575, "フォルダ選択パネル", 9, 0xFFFFC0, true},
    {"DriveList", K::kDriveList, "FolderSelectFrame", 120, 360, 2775, 300, nullptr, 0, kNoColour, true},
    {"DirList", K::kDirList, "FolderSelectFrame", 120, 720, 2775, 3660, nullptr, 0, kNoColour, true},
    {"FileList", K::kFileList, "FolderSelectFrame", 2880, 360, 2175, 4050, nullptr, 0, kNoColour, true},
    {"ProgressBar1", K::kProgressBar, nullptr, 120, 6720, 8295, 300, nullptr, 0, kNoColour, true},
    {"StatusBar1", K::kStatusBar, nullptr, 0, 7065, 8505, 255, nullptr, 0, kNoColour, true},
};
// clang-format on

constexpr const char* kFocusOrder[] = {
    "Convert",      "FileList",     "DriveList",    "DirList",      "StartDate(0)", "StartDate(1)",
    "FreqText(0)",  "FreqText(1)",  "FreqText(2)",  "FreqText(3)",  "FreqText(4)",  "FreqText(5)",
    "FreqText(6)",  "FreqText(7)",  "FreqText(8)",  "FreqText(9)",  "OutputFile",   "FreqText(10)",
    "FreqText(11)", "FreqText(12)", "FreqText(13)", "FreqText(14)", "FreqText(15)", "FreqText(16)",
    "FreqText(17)", "FreqText(18)", "FreqText(19)", "FboxClear",    "LoadParam",    "SaveParam",
    "AllPaste",     "FreqDefault",
};

}  // namespace

// The span views the static table, so it stays valid for the whole run, and its rows come in table
// order, frames first. FileCreate is the one row whose visible flag is false. The frequency boxes,
// the drive list, the folder tree, the file list, the progress bar and the status bar carry no
// text.
std::span<const ControlSpec> LayoutTable() { return kControls; }

// Holds 32 names, and no frame, label, FileCreate, progress bar or status bar is among them.
// OutputFile sits between the two frequency columns, after FreqText(9) and before FreqText(10),
// and the five buttons of the frequency and parameter frames come last. The span views a static
// array and stays valid for the whole run.
std::span<const char* const> FocusOrder() { return kFocusOrder; }

}  // namespace nolvar
