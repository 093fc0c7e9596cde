// Get_Items and Get_Items2 against their plain models, on slot arrays of
// every size the program uses and some it does not, with slots holding
// older values (which the splitters must leave or replace as the models
// say).
//
// Input: byte 0 picks the number of slots (2 to 13); byte 1, when its top
// bit is set, repeats the payload (low bits x 512 + 1 times, up to 64 KiB) so that lines
// beyond 32767 bytes are reached; the rest is the line.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/format/splitters.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolvar;
  using namespace nolvar::fuzz;
  Cursor in(data, size);
  const std::size_t slots = 2 + in.Byte() % 12;
  const std::uint8_t repeat = in.Byte();
  std::string line(in.Rest());
  if (repeat & 0x80) line = Repeat(line, (repeat & 0x7f) * 512u + 1, 64 * 1024);

  std::vector<std::string> older(slots);
  for (std::size_t j = 0; j < slots; ++j) older[j] = "older" + std::to_string(j);

  std::vector<std::string> got = older, want = older;
  int got_count = Get_Items(line, got);
  int want_count = ModelGetItems(line, want);
  FUZZ_CHECK(got_count == want_count);
  FUZZ_CHECK(got == want);
  FUZZ_CHECK(got_count >= 1 && static_cast<std::size_t>(got_count) <= slots);

  std::vector<std::string> got2 = older;
  std::string first, second;
  bool got_ok = Get_Items2(line, got2);
  bool want_ok = ModelGetItems2(line, first, second);
  FUZZ_CHECK(got_ok == want_ok);
  FUZZ_CHECK(got2[0] == first && got2[1] == second);
  for (std::size_t j = 2; j < slots; ++j) FUZZ_CHECK(got2[j] == older[j]);
  return 0;
}
