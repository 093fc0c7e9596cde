// The converted table: its output file and the writer of its rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/format/meas_types.h"
#include "engine/platform/atomic_file.h"

namespace nolvar {

// The converted table is written through an AtomicFile.
using TableFile = AtomicFile;

// Writes one row of the table: before the first row of a run (datacounter
// 0) the two header lines; then date1's six fields and data's 20 values,
// a value below -1E+50 as a single blank. Every line ends in CR LF.
void MakeOutpFile(TableFile& fn, std::int32_t datacounter, const FreqTable& freq,
                  const Date1& date1, const Data& data);

}  // namespace nolvar
