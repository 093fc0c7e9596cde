#include "engine/atomic_file.h"

#include <random>
#include <system_error>

namespace nolvar {
namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

std::string RandomToken() {
  std::random_device rd;
  std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i, v >>= 4) s.push_back(kHex[v & 15]);
  return s;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::filesystem::path& final_path) {
  std::error_code ec;
  if (std::filesystem::is_directory(final_path, ec)) return false;
  final_path_ = final_path;
  std::filesystem::path folder = final_path.parent_path();
  temp_path_ = folder / (".nolvar-" + RandomToken() + ".tmp");
  file_.pubsetbuf(nullptr, 0);  // buffer_ gathers the bytes
  if (!file_.open(temp_path_, std::ios::out | std::ios::trunc | std::ios::binary)) {
    temp_path_.clear();
    return false;
  }
  buffer_.reserve(kFlushAt + 1024);
  ok_ = true;
  return true;
}

void AtomicFile::Write(std::string_view bytes) {
  if (!ok_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushAt) FlushBuffer();
}

bool AtomicFile::FlushBuffer() {
  if (!ok_) return false;
  auto n = static_cast<std::streamsize>(buffer_.size());
  if (n > 0 && file_.sputn(buffer_.data(), n) != n) ok_ = false;
  buffer_.clear();
  return ok_;
}

bool AtomicFile::Commit() {
  bool good = FlushBuffer();
  if (file_.is_open() && !file_.close()) good = false;
  if (good) {
    std::error_code ec;
    std::filesystem::rename(temp_path_, final_path_, ec);
    if (!ec) {
      temp_path_.clear();
      return true;
    }
  }
  ok_ = false;
  Discard();
  return false;
}

void AtomicFile::Discard() {
  if (file_.is_open()) file_.close();
  if (!temp_path_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_path_, ec);
    temp_path_.clear();
  }
}

}  // namespace nolvar
