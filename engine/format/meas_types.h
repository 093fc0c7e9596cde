// The arrays one conversion run shares between its reader and its writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace nolvar {

// Slots 0..19: the chosen frequencies in kHz in box order, -1 for a blank
// box. Slot 20: the lowest chosen frequency; slot 21: the highest
// (1000000000 and -1000000000 when no box is filled).
using FreqTable = std::array<std::int32_t, 22>;
inline constexpr int kFreqSlots = 20;
inline constexpr int kLowSlot = 20;
inline constexpr int kHighSlot = 21;

// The texts of the frequency boxes, one per slot, in box order.
using FreqBoxes = std::array<std::string, kFreqSlots>;

// The six fields of a write-time line after its label, as written.
using Date1 = std::array<std::string, 6>;

// The value found for each frequency slot, or NoValue.
using Data = std::array<double, kFreqSlots>;

// Marks a slot without a value; any slot below kBlankBelow is written blank.
inline constexpr double NoValue = -2E+50;
inline constexpr double kBlankBelow = -1E+50;

}  // namespace nolvar
