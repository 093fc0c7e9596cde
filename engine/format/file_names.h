// The rules a run applies to the names of a data folder's entries, and
// where it puts its table.
#pragma once

#include <filesystem>
#include <string>

namespace nolvar {

// What a run does with a listed entry, decided from its name alone: the
// extension test, then the time stamp of the part before the first ".".
enum class NameStep {
  kNotMeasurement,  // not *.csv: passed over
  kOutsideWindow,   // before the start time: passed over
  kRead,            // read
  kStop,            // after the end time: the run stops here
};
NameStep StepOfName(const std::filesystem::path& name, double start, double end);
// The same, for a loop over many names: `scratch` is space for the name's
// bytes, reused from name to name.
NameStep StepOfName(const std::filesystem::path& name, double start, double end,
                    std::string& scratch);

// The time stamp a run reads from a name: the leading number of the part
// before the first ".".
double NameStamp(const std::filesystem::path& name);

// The folder a run makes for its table: data_folder/ConvFile.
std::filesystem::path TableFolder(const std::filesystem::path& data_folder);

// Where a run puts its table: data_folder/ConvFile/<out_name>.csv.
std::filesystem::path TablePath(const std::filesystem::path& data_folder,
                                const std::filesystem::path& out_name);

}  // namespace nolvar
