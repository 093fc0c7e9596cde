// The values the window opens with, shared by every front end.
#pragma once

#include <string>

#include "engine/format/meas_types.h"

namespace nolvar {

inline constexpr char kVersionTag[] = "(V1.30)";
inline constexpr char kDefaultStartText[] = "20110101000000";
inline constexpr char kDefaultEndText[] = "21001231235959";
inline constexpr char kDefaultOutName[] = "ConvFile110708100149";

// "1952008" .. "1952016", then "1952017" in the other eleven boxes.
inline FreqBoxes DefaultFreqTexts() {
  FreqBoxes texts;
  for (int i = 0; i < kFreqSlots; ++i) texts[i] = std::to_string(1952008 + (i < 9 ? i : 9));
  return texts;
}

}  // namespace nolvar
