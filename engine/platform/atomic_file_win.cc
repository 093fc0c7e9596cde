/*
 * Windows half of AtomicFile: Open() creates the temporary file exclusively and unshared,
 * WriteSome() feeds FlushBuffer(), SyncFile() flushes and closes it, and Publish() moves it over
 * target_, holding the registry mutex around each creation and move.
 */
#include "engine/platform/atomic_file.h"

#include <windows.h>

#include <algorithm>

#include "engine/platform/path_text.h"
#include "engine/platform/replace_check.h"
#include "engine/platform/temporary_files.h"

namespace nolvar {
namespace {

// Must run straight after the failing call, before any other call can change the thread's last
// error.
std::error_code LastError() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

}  // namespace

bool AtomicFile::Open(const std::filesystem::path& final_path) {
  OlderFile older;
  if (!ChooseTemporary(final_path, older)) return false;
  HANDLE h;
  {
    std::lock_guard lock(Registry().mu);
    // Open without sharing until it is moved into place: how other
    // processes tell it from an abandoned one.
    h = CreateFileW(temp_path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) Registry().paths.push_back(temp_path_);
  }
  // temp_path_ is cleared so that Discard() never removes a file this object did not create, such
  // as one CREATE_NEW found already there.
  if (h == INVALID_HANDLE_VALUE) {
    temp_path_.clear();
    Fail(LastError());
    return false;
  }
  handle_ = h;
  buffer_.reserve(kFlushAt + 1024);
  open_ = true;
  return true;
}

std::error_code AtomicFile::WriteSome(std::string_view bytes, std::size_t& wrote) {
  DWORD n = 0;
  // Capped so the count fits a DWORD; FlushBuffer() loops for the rest, so a 3 GiB buffer goes out
  // in three calls of 1 GiB.
  DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
  if (!WriteFile(handle_, bytes.data(), want, &n, nullptr)) return LastError();
  wrote = n;
  return {};
}

void AtomicFile::SyncFile() {
  if (FlushBuffer() && !FlushFileBuffers(handle_)) Fail(LastError());
  if (handle_ != nullptr) {
    if (!CloseHandle(handle_) && !error_) Fail(LastError());
    handle_ = nullptr;
  }
}

bool AtomicFile::Publish() {
  if (!prepared_) return false;
  prepared_ = false;
  // Write-through: the move is on the disk when it returns.
  std::error_code reason;
  {
    std::lock_guard lock(Registry().mu);
    if (MoveFileExW(temp_path_.c_str(), target_.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      Registry().Forget(temp_path_);
    } else {
      reason = LastError();
    }
  }
  // Clearing temp_path_ keeps the destructor's Discard() from removing the file now under the
  // final name.
  if (!reason) {
    temp_path_.clear();
    return true;
  }
  Fail(ReasonOfFailedReplace(target_, reason));
  Discard();
  return false;
}

void AtomicFile::CloseFile() {
  if (handle_ != nullptr) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
}

}  // namespace nolvar
