// The bounded-memory line reader, driven from memory, against the plain
// line splitter: same lines, same lengths, the same kept heads, and the
// right "comma beyond the head" mark; and after a read error, exactly the
// lines that were complete before it.
//
// Input: byte 0 picks how many bytes of a line are kept (1 to 64, so long
// lines are the rule); byte 1 how many bytes the source hands out per read
// (1 to 255, or everything when 0); byte 2, when its top bit is set,
// repeats the payload (low bits x 16 + 1 times, up to 16 KiB); byte 3, when
// not 0, makes every read from byte3/256 of the text on fail; the rest is
// the text.
#include <algorithm>
#include <cstdint>
#include <ios>
#include <streambuf>
#include <string>
#include <vector>

#include "engine/format/text_lines.h"
#include "tests/fuzz/fuzz_support.h"

namespace nolvar::fuzz {
namespace {

// A read-only source over a byte string that hands out at most `chunk`
// bytes per read, as a pipe or a slow device may, and throws, as
// std::filebuf does on a read error, when asked for bytes from `fail_at` on.
class ChunkedSource : public std::streambuf {
 public:
  ChunkedSource(std::string_view bytes, std::size_t chunk, std::size_t fail_at)
      : bytes_(bytes), chunk_(chunk), fail_at_(fail_at) {}

 protected:
  std::streamsize xsgetn(char* out, std::streamsize n) override {
    if (pos_ >= fail_at_) throw std::ios_base::failure("read error");
    std::size_t end = std::min(bytes_.size(), fail_at_);
    std::size_t take = std::min({static_cast<std::size_t>(n), chunk_, end - pos_});
    std::copy_n(bytes_.data() + pos_, take, out);
    pos_ += take;
    return static_cast<std::streamsize>(take);
  }
  int_type underflow() override {
    return pos_ < bytes_.size() ? traits_type::to_int_type(bytes_[pos_]) : traits_type::eof();
  }
  int_type uflow() override {
    return pos_ < bytes_.size() ? traits_type::to_int_type(bytes_[pos_++]) : traits_type::eof();
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  std::size_t fail_at_;
  std::size_t pos_ = 0;
};

// The lines whose CR stands before `fail_at`: what a reader can deliver
// when the source fails there.
std::vector<std::string_view> LinesBefore(std::string_view bytes, std::size_t fail_at) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < fail_at; ++i) {
    if (bytes[i] != '\r') continue;
    lines.push_back(bytes.substr(start, i - start));
    start = i + 1 < bytes.size() && bytes[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return lines;
}

}  // namespace
}  // namespace nolvar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolvar;
  using namespace nolvar::fuzz;
  Cursor in(data, size);
  const std::size_t keep = 1 + in.Byte() % 64;
  const std::uint8_t chunk_byte = in.Byte();
  const std::size_t chunk = chunk_byte == 0 ? SIZE_MAX : chunk_byte;
  const std::uint8_t repeat = in.Byte();
  const std::uint8_t fail = in.Byte();
  std::string bytes(in.Rest());
  if (repeat & 0x80) bytes = Repeat(bytes, (repeat & 0x7f) * 16u + 1, 16 * 1024);
  const std::size_t fail_at = fail == 0 ? SIZE_MAX : bytes.size() * fail / 256;

  std::vector<std::string_view> want = fail == 0 ? SplitLines(bytes) : LinesBefore(bytes, fail_at);
  ChunkedSource source(bytes, chunk, fail_at);
  static std::vector<char> scratch;  // reused, as readers reuse it across files
  LineReader reader(source, scratch, keep);
  std::size_t k = 0;
  while (reader.Next()) {
    FUZZ_CHECK(k < want.size());
    std::string_view line = want[k++];
    FUZZ_CHECK(reader.length() == line.size());
    FUZZ_CHECK(reader.text() == line.substr(0, keep));
    bool comma_beyond = line.size() > keep && line.find(',', keep) != std::string_view::npos;
    FUZZ_CHECK(reader.dropped_has_comma() == comma_beyond);
  }
  FUZZ_CHECK(k == want.size());
  FUZZ_CHECK(!reader.Next());  // stays at the end
  return 0;
}
