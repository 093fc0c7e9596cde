// InputFile: a regular file open for reading, as an unbuffered streambuf.
//
// The file is opened with the operating system's own calls
// (input_file_posix.cc, input_file_win.cc). The standard library can neither
// open a name without blocking when it turns out to be a FIFO nor
// tell the type of what it opened, so a type check before its open leaves a
// window in which an entry swapped for a FIFO blocks the run for good, and
// costs a second look-up of the name. Here the open never blocks, and the
// type checked is that of the file opened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <streambuf>
#include <system_error>

namespace nolvar {

class InputFile : public std::streambuf {
 public:
  using Char = std::filesystem::path::value_type;

  InputFile() = default;
  ~InputFile() override { Close(); }

  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path` (native text, NUL-terminated) when it names a regular file,
  // links followed. Returns false, with nothing open, for anything else: a
  // missing entry, one without read rights, a folder, FIFO, device or socket
  // (not_regular() then tells the last four from the others).
  // REQUIRES: no file is open.
  bool Open(const Char* path);

  // True when the last Open() found something other than a regular file.
  bool not_regular() const { return not_regular_; }

  // Why the last Open() failed, as the system said (empty after a success,
  // and for an entry that is not a regular file).
  const std::error_code& error() const { return error_; }

  // The file's size when it was opened, where the system told it at no
  // cost (POSIX); 0 when unknown. A hint for the size of reads only: the
  // file may grow or shrink while it is read.
  std::uint64_t size_at_open() const { return size_at_open_; }

  // Closes the file, if one is open.
  void Close();

 protected:
  // Reads up to `n` bytes into `to`; 0 at the end of the file. Throws
  // std::system_error on a read error, as std::filebuf does.
  std::streamsize xsgetn(char* to, std::streamsize n) override;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool not_regular_ = false;
  std::uint64_t size_at_open_ = 0;
  std::error_code error_;
};

}  // namespace nolvar
