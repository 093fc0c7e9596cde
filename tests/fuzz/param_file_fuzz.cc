// The parameter file reader on arbitrary file bytes, against a model of
// the reading rules; and writer-then-reader round trips of arbitrary
// control texts.
//
// Input: byte 0 picks the mode. Even: the rest is a parameter file, read
// into a view that refuses the drive "none" and the folder "missing". Odd:
// the rest, split at 0x1F, gives the 24 control texts (drive, folder, two
// times, 20 boxes), which are written and read back.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "params/param_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace nolvar::fuzz {
namespace {

// Holds the 24 values and records every Set call in order.
class FakeView : public ParamView {
 public:
  std::array<std::string, 24> values;  // drive, folder, start, end, boxes 0..19
  std::vector<std::string> calls;
  bool refuse = true;

  std::string GetDrive() override { return values[0]; }
  bool SetDrive(const std::string& drive) override {
    calls.push_back("drive " + drive);
    if (refuse && drive == "none") return false;
    values[0] = drive;
    return true;
  }
  std::string GetFolder() override { return values[1]; }
  bool SetFolder(const std::string& folder) override {
    calls.push_back("folder " + folder);
    if (refuse && folder == "missing") return false;
    values[1] = folder;
    return true;
  }
  std::string GetTimeText(int k) override { return values[2 + k]; }
  void SetTimeText(int k, const std::string& text) override {
    calls.push_back("time" + std::to_string(k) + " " + text);
    values[2 + k] = text;
  }
  std::string GetFreqText(int i) override { return values[4 + i]; }
  void SetFreqText(int i, const std::string& text) override {
    calls.push_back("freq" + std::to_string(i) + " " + text);
    values[4 + i] = text;
  }
};

// The calls a reader makes for `bytes`, from whole lines in memory.
std::vector<std::string> ModelCalls(std::string_view bytes, bool refuse) {
  constexpr std::size_t kMaxLine = 1 << 20;
  std::vector<std::string_view> lines = SplitLines(bytes);
  std::vector<std::string> calls;
  std::size_t k = 0;
  auto next = [&](std::string& out) {
    if (k == lines.size() || lines[k].size() > kMaxLine) return false;
    out = lines[k++];
    return true;
  };
  std::string line;
  if (!next(line)) return calls;
  calls.push_back("drive " + line);
  if (refuse && line == "none") return calls;
  if (!next(line)) return calls;
  calls.push_back("folder " + line);
  if (refuse && line == "missing") return calls;
  if (!next(line)) return calls;
  std::array<std::string, 4> times;
  ModelGetItems(line, times);
  calls.push_back("time0 " + times[0]);
  calls.push_back("time1 " + times[1]);
  for (int i = 0; i < 20 && next(line); ++i)
    calls.push_back("freq" + std::to_string(i) + " " + line);
  return calls;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

}  // namespace
}  // namespace nolvar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolvar;
  using namespace nolvar::fuzz;
  Cursor in(data, size);
  const bool round_trip = in.Byte() & 1;
  const std::string_view rest = in.Rest();
  ScratchFile& scratch = ScratchFile::Get();

  if (!round_trip) {
    scratch.Write(rest);
    FakeView view;
    ReadParamFile(scratch.path(), view);
    FUZZ_CHECK(view.calls == ModelCalls(rest, true));
    return 0;
  }

  FakeView source;
  source.refuse = false;
  std::size_t begin = 0;
  for (std::size_t v = 0; v < 24 && begin <= rest.size(); ++v) {
    std::size_t end = rest.find('\x1f', begin);
    if (end == std::string_view::npos) end = rest.size();
    source.values[v] = rest.substr(begin, end - begin);
    begin = end + 1;
  }
  FUZZ_CHECK(WriteParamFile(scratch.path(), source));
  std::string written = ReadFile(scratch.path());
  std::string expected;
  for (int v = 0; v < 24; ++v) expected += source.values[v] + (v == 2 ? "," : "\r\n");
  FUZZ_CHECK(written == expected);

  FakeView back;
  back.refuse = false;
  ReadParamFile(scratch.path(), back);
  FUZZ_CHECK(back.calls == ModelCalls(written, false));
  bool plain = true;
  for (const std::string& value : source.values) plain = plain && value.find('\r') == value.npos;
  for (int k = 2; k < 4; ++k) {
    plain = plain && source.values[k].find_first_of(",\n") == std::string::npos;
  }
  if (plain) FUZZ_CHECK(back.values == source.values);
  return 0;
}
