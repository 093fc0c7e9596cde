// Shared pieces of the fuzz targets: a scratch file for readers that take a
// path, an input cursor, and plain reference models of the line and comma
// rules, written for clarity (whole lines in memory, no limits on length)
// so that the bounded-memory engine can be checked against them.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nolvar::fuzz {

// Aborts with a message; libFuzzer saves the input that got here.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(cond)                                        \
  do {                                                          \
    if (!(cond)) ::nolvar::fuzz::Fail(#cond " (" __FILE__ ")"); \
  } while (0)

// One file per process under the temporary folder, rewritten for every
// input and removed when the process exits normally.
class ScratchFile {
 public:
  static ScratchFile& Get() {
    static ScratchFile file;
    return file;
  }

  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& folder() const { return folder_; }

  // Replaces the file's content with `bytes`.
  void Write(std::string_view bytes) {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f == nullptr) Fail("cannot create the scratch file");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      Fail("cannot write the scratch file");
    }
    if (std::fclose(f) != 0) Fail("cannot close the scratch file");
  }

 private:
  ScratchFile() {
    folder_ = std::filesystem::temp_directory_path() /
              ("nolvar-fuzz-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder_);
    path_ = folder_ / "input.csv";
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Get().folder_, ec);
    });
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// Takes control bytes from the front of an input; the rest is the payload.
class Cursor {
 public:
  Cursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() {
    if (pos_ == size_) return 0;
    return data_[pos_++];
  }
  std::string_view Rest() const {
    return std::string_view(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// `bytes` repeated `times` times, but no more often than keeps the result
// within `limit` bytes (at least once): lets a small input reach lines and
// files far longer than the fuzzer would grow on its own.
inline std::string Repeat(std::string_view bytes, std::size_t times, std::size_t limit) {
  if (!bytes.empty()) times = std::max<std::size_t>(1, std::min(times, limit / bytes.size()));
  std::string out;
  out.reserve(bytes.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(bytes);
  return out;
}

// Text lines: a line ends at CR LF or a lone CR; a lone LF is part of the
// line; a last line without terminator counts.
inline std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0, i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != '\r') {
      ++i;
      continue;
    }
    lines.push_back(bytes.substr(start, i - start));
    ++i;
    if (i < bytes.size() && bytes[i] == '\n') ++i;
    start = i;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The whole-line comma splitter: all fields first, then the two failures
// (a line longer than 32767 bytes; more fields than slots), which store
// what fits, empty slots 0 and 1 and give 2.
inline int ModelGetItems(std::string_view strl, std::span<std::string> item) {
  auto fail = [&] {
    item[0].clear();
    item[1].clear();
    return 2;
  };
  if (strl.size() > 32767) return fail();
  std::vector<std::string> all(1);
  for (char c : strl) {
    if (c == ',') {
      all.emplace_back();
    } else if (c != '\r' && c != '\n') {
      all.back().push_back(c);
    }
  }
  for (std::size_t j = 0; j < all.size() && j < item.size(); ++j) item[j] = all[j];
  if (all.size() > item.size()) return fail();
  return static_cast<int>(all.size());
}

// The first-two-fields splitter, with comma positions counted from 1 in
// 16 bits: a needed comma beyond position 32767 is a failure (false).
inline bool ModelGetItems2(std::string_view strl, std::string& first, std::string& second) {
  first.clear();
  second.clear();
  std::size_t p = strl.find(',');
  if (p == std::string_view::npos) return true;
  if (p + 1 > 32767) return false;
  if (p + 1 < 2) return true;
  first = strl.substr(0, p);
  std::size_t q = strl.find(',', p + 1);
  if (q == std::string_view::npos) return true;
  if (q + 1 > 32767) return false;
  second = strl.substr(p + 1, q - p - 1);
  return true;
}

}  // namespace nolvar::fuzz
