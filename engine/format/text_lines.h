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

#include <cstdint>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <vector>

namespace nolvar {

class LineReader {
 public:
  // The reader borrows `source` and `scratch` (a buffer it may grow and reuse
  // across readers, so that reading many files allocates nothing per file).
  LineReader(std::streambuf& source, std::vector<char>& scratch, std::size_t keep);

  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Moves to the next line. Returns false when the input has no more lines.
  bool Next() {
    if (!NextLine()) return false;
    ++line_number_;
    return true;
  }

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
  bool eof_ = false;
  bool failed_ = false;    // a read error ended the input
  bool after_cr_ = false;  // the last line ended at a CR; an LF may follow
  std::string_view text_;
  std::uint64_t length_ = 0;
  std::uint64_t line_number_ = 0;
  bool dropped_has_comma_ = false;
  std::error_code error_;  // why failed_, last so that the members of every line stay together
};

}  // namespace nolvar
