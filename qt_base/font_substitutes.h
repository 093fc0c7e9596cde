// The design font of the programs' windows, and its stand-in where the
// system lacks it.
#pragma once

namespace nolvar {

// The design font's family; the main window's layout table gives its sizes.
inline constexpr char kDesignFontFamily[] = "ＭＳ Ｐゴシック";

// Maps the design font's names ("ＭＳ Ｐゴシック", "MS PGothic") to the
// metric-compatible "IPAPGothic" where the design font is missing. Call once
// after the QApplication is made; touches no system font configuration.
void InstallFontSubstitutes();

}  // namespace nolvar
