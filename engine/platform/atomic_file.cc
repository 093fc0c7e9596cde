#include "engine/platform/atomic_file.h"

#include <mutex>

#include "engine/platform/path_text.h"
#include "engine/platform/replace_check.h"
#include "engine/platform/temporary_files.h"

// The writer's part common to every system; atomic_file_posix.cc and
// atomic_file_win.cc open, flush and move the file with the system's own
// calls, which the standard library lacks (flushing files and folders to
// the disk, telling what the file to be replaced is, holding a temporary
// file so that other processes know it is alive).

namespace nolvar {

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::ChooseTemporary(const std::filesystem::path& final_path, OlderFile& older) {
  if (std::error_code reason = CheckReplaceable(final_path, target_, older)) {
    Fail(reason);
    return false;
  }
  RemoveAbandonedTemporaries(FolderOf(target_));
  temp_path_ = TempPathBeside(target_);
  return true;
}

bool AtomicFile::Prepare() {
  SyncFile();
  open_ = false;
  if (error_) {
    Discard();
    return false;
  }
  prepared_ = true;
  return true;
}

void AtomicFile::Discard() {
  CloseFile();
  open_ = false;
  prepared_ = false;
  RemoveTemporary();
}

void AtomicFile::Write(std::string_view bytes) {
  if (!ok()) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushAt) FlushBuffer();
}

bool AtomicFile::FlushBuffer() {
  if (!ok()) return false;
  std::string_view left = buffer_;
  while (!left.empty()) {
    std::size_t wrote = 0;
    if (std::error_code reason = WriteSome(left, wrote)) {
      Fail(reason);
      break;
    }
    left.remove_prefix(wrote);
  }
  buffer_.clear();
  return ok();
}

void AtomicFile::RemoveTemporary() {
  if (temp_path_.empty()) return;
  std::lock_guard lock(Registry().mu);
  RemoveFile(temp_path_);
  Registry().Forget(temp_path_);
  temp_path_.clear();
}

void AtomicFile::AbandonAll() {
  Temporaries& registry = Registry();
  registry.mu.lock();  // never unlocked: the process is about to end
  for (const std::filesystem::path& path : registry.paths) RemoveFile(path);
  registry.paths.clear();
}

void AtomicFile::Fail(std::error_code reason) {
  if (!error_) error_ = reason;
}

}  // namespace nolvar
