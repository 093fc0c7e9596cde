#include "engine/format/text_lines.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace nolvar {
namespace {
constexpr std::size_t kFirstRead = 1024;  // most files stop early: read little first
constexpr std::size_t kMaxRead = 256 * 1024;
}  // namespace

LineReader::LineReader(std::streambuf& source, std::vector<char>& scratch, std::size_t keep,
                       std::uint64_t size_hint)
    : source_(source), buf_(scratch), keep_(keep), next_read_(kFirstRead), size_hint_(size_hint) {
  if (buf_.size() < kFirstRead) buf_.resize(kFirstRead);  // never empty: data() is never null
}

std::streamsize LineReader::ReadSome(char* to, std::size_t n) {
  try {
    return source_.sgetn(to, static_cast<std::streamsize>(n));
  } catch (const std::system_error& e) {  // InputFile throws the system's reason
    failed_ = true;
    error_ = e.code();
    return 0;
  } catch (const std::exception&) {  // std::filebuf throws on a read error
    failed_ = true;
    error_ = std::make_error_code(std::errc::io_error);
    return 0;
  }
}

void LineReader::Compact() {
  if (pos_ == 0) return;
  std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
}

bool LineReader::ReadMore() {
  if (eof_) return false;
  // The buffer grows with the reads, up to keep_ + kMaxRead: the many
  // readers of a deep read-ahead hold only what their files needed.
  if (buf_.size() - end_ < next_read_ && buf_.size() < keep_ + kMaxRead) {
    buf_.resize(std::min(keep_ + kMaxRead, std::max(end_ + next_read_, 2 * buf_.size())));
  }
  std::size_t room = std::min(next_read_, buf_.size() - end_);
  std::streamsize got = ReadSome(buf_.data() + end_, room);
  if (got <= 0) {
    eof_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  read_so_far_ += static_cast<std::uint64_t>(got);
  // The rest of a file of known size in one read (and one more that finds
  // its end), rather than in reads four times larger each.
  const std::uint64_t rest = size_hint_ > read_so_far_ ? size_hint_ - read_so_far_ : 0;
  next_read_ = std::min<std::size_t>(
      std::max<std::uint64_t>(next_read_ * 4, std::min<std::uint64_t>(rest, kMaxRead)), kMaxRead);
  return true;
}

bool LineReader::Fill() {
  if (eof_) return false;
  Compact();
  return ReadMore();
}

bool LineReader::NextLine() {
  dropped_has_comma_ = false;
  if (after_cr_) {
    if (pos_ == end_) Fill();
    if (pos_ < end_ && buf_[pos_] == '\n') ++pos_;
    after_cr_ = false;
  }
  std::size_t scanned = 0;  // bytes after pos_ known to hold no CR
  for (;;) {
    const char* from = buf_.data() + pos_ + scanned;
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', end_ - pos_ - scanned));
    if (cr != nullptr) {
      std::size_t length = static_cast<std::size_t>(cr - (buf_.data() + pos_));
      if (length > keep_) break;
      text_ = std::string_view(buf_.data() + pos_, length);
      length_ = length;
      pos_ += length + 1;
      after_cr_ = true;
      return true;
    }
    scanned = end_ - pos_;
    if (scanned > keep_) break;
    if (!Fill()) {
      if (pos_ == end_ || failed_) return false;  // an interrupted line is not a line
      text_ = std::string_view(buf_.data() + pos_, end_ - pos_);
      length_ = end_ - pos_;
      pos_ = end_;
      return true;
    }
  }
  return ReadLongLine();
}

bool LineReader::ReadLongLine() {
  // The kept head stays at the front of the buffer; the rest of the line is
  // read through the space after it and dropped.
  Compact();
  length_ = keep_;
  std::size_t tail = keep_;  // first byte of the unkept part in the buffer
  for (;;) {
    const char* begin = buf_.data() + tail;
    std::size_t avail = end_ - tail;
    const char* cr = static_cast<const char*>(std::memchr(begin, '\r', avail));
    std::size_t part = cr ? static_cast<std::size_t>(cr - begin) : avail;
    if (!dropped_has_comma_ && std::memchr(begin, ',', part) != nullptr) dropped_has_comma_ = true;
    length_ += part;
    if (cr != nullptr) {
      // Keep the bytes after the CR for the next line, right after the head.
      std::size_t after = tail + part + 1;
      std::memmove(buf_.data() + keep_, buf_.data() + after, end_ - after);
      end_ = keep_ + (end_ - after);
      pos_ = keep_;
      after_cr_ = true;
      break;
    }
    end_ = keep_;  // the dropped part is gone; read the next block after the head
    if (!ReadMore()) {
      pos_ = keep_;
      break;
    }
    tail = keep_;
  }
  text_ = std::string_view(buf_.data(), keep_);
  return !failed_ || after_cr_;
}

}  // namespace nolvar
