// LineReader: splits a byte stream into text lines with bounded memory.
//
// A line ends at CR LF or at a lone CR; the terminator is not part of the
// line. A lone LF is an ordinary byte inside the line. A last line without
// a terminator counts; nothing after the last terminator makes no extra
// line. Of every line the reader keeps at most `keep` bytes, so a line of
// any length costs no more memory than that. A read error of the source
// (std::filebuf throws one) ends the input like its end, except that the
// line it interrupted is not delivered.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nolvar {

class LineReader {
 public:
  // The reader borrows `source` and `scratch` (a buffer it may grow and reuse
  // across readers, so that reading many files allocates nothing per file).
  // `size_hint`, when not 0, is the source's expected size: once the first
  // small read is not enough, the rest is asked for in one read.
  LineReader(std::streambuf& source, std::vector<char>& scratch, std::size_t keep,
             std::uint64_t size_hint = 0);

  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Moves to the next line. Returns false when the input has no more lines.
  bool Next() {
    if (!NextLine()) return false;
    ++line_number_;
    return true;
  }

  // Passes over the lines ahead as Next() would, one by one, while each is
  // shorter than `keep`, wholly read, and `pass(line)` is true; stops
  // before the first other line, which Next() then delivers. Counts the
  // lines it passes in line_number(); text() is not valid afterwards until
  // Next() is called. For the many short lines a reading does not want,
  // at a fraction of Next()'s cost.
  template <typename Pass>
  void PassLines(Pass pass);

  // The first min(length(), keep) bytes of the current line. Valid until the
  // next call of Next().
  std::string_view text() const { return text_; }

  // The full length of the current line in bytes.
  std::uint64_t length() const { return length_; }

  // True when a comma stands in the part of the current line beyond text().
  bool dropped_has_comma() const { return dropped_has_comma_; }

  // The number of the current line, counted from 1.
  std::uint64_t line_number() const { return line_number_; }

  // True when a read error of the source ended the input.
  bool failed() const { return failed_; }

  // The read error's reason, when failed().
  const std::error_code& error() const { return error_; }

 private:
  bool NextLine();
  // Moves the unread bytes to the front of the buffer.
  void Compact();
  // Reads the next block after end_. Returns false when the source is
  // exhausted.
  bool ReadMore();
  // Compact() then ReadMore().
  bool Fill();
  // Finishes a line longer than keep_: keeps its head, skips the rest.
  // Returns false when a read error interrupted the line.
  bool ReadLongLine();
  // sgetn that turns a read error into the end of the input.
  std::streamsize ReadSome(char* to, std::size_t n);

  std::streambuf& source_;
  std::vector<char>& buf_;
  const std::size_t keep_;
  std::size_t pos_ = 0;  // first unread byte in buf_
  std::size_t end_ = 0;  // end of the bytes read into buf_
  std::size_t next_read_;
  const std::uint64_t size_hint_;
  std::uint64_t read_so_far_ = 0;
  bool eof_ = false;
  bool failed_ = false;    // a read error ended the input
  bool after_cr_ = false;  // the last line ended at a CR; an LF may follow
  std::string_view text_;
  std::uint64_t length_ = 0;
  std::uint64_t line_number_ = 0;
  bool dropped_has_comma_ = false;
  std::error_code error_;  // why failed_, last so that the members of every line stay together
};

namespace text_lines_internal {

// The first CR in [from, end), or nullptr: sixteen bytes at a time where
// the processor has SSE2 (every x86-64); a call of memchr costs more than
// that for the short lines of a measurement file.
inline const char* FindCr(const char* from, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  for (; end - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    if (found != 0) return from + std::countr_zero(found);
  }
#endif
  return static_cast<const char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
}

}  // namespace text_lines_internal

template <typename Pass>
void LineReader::PassLines(Pass pass) {
  const char* const begin = buf_.data();
  const char* const end = begin + end_;
  const char* p = begin + pos_;
  if (after_cr_) {
    if (p == end) return;  // whether an LF follows is not known yet
    if (*p == '\n') ++p;
    after_cr_ = false;
  }
  for (;;) {
    const char* cr = text_lines_internal::FindCr(p, end);
    if (cr == nullptr || static_cast<std::size_t>(cr - p) >= keep_) break;
    if (!pass(std::string_view(p, static_cast<std::size_t>(cr - p)))) break;
    ++line_number_;
    p = cr + 1;
    if (p == end) {
      after_cr_ = true;
      break;
    }
    if (*p == '\n') ++p;
  }
  pos_ = static_cast<std::size_t>(p - begin);
}

}  // namespace nolvar
