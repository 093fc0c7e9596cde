// AtomicFile: a file that appears under its name only when complete, and
// only once it is on the disk.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace nolvar {

struct OlderFile;

// Writes under a temporary name beside the file it replaces and moves the
// file into place only on Commit(), so a failed or abandoned write never
// leaves a half file under the final name and never destroys an older file
// there. Commit() flushes the file to the disk before the move and the
// folder after it, so that a crash of the system or a power cut leaves
// either the older file or the complete new one.
//
// Replacing keeps what writing the file in place would keep: a read-only
// older file is not replaced, a symbolic link stays a link and its target
// is replaced, and the older file's permission bits (POSIX) stay. Only a
// regular file is ever replaced: a folder, device, FIFO or socket under the
// final name (or at the end of its links) is refused, so that no output
// turns a device such as /dev/null into a file.
//
// Several files that must change together (a table and its report) are
// each Prepare()d, which leaves them complete on the disk under their
// temporary names, and then each Publish()ed, which only moves them.
//
// A process killed without a chance to clean up leaves its temporary file
// behind; Open() removes those of the folder it writes in once no process
// holds them (POSIX: a lock on the file; Windows: the file open without
// sharing) and they have not been written for a minute.
//
// Every failure keeps the system's reason, error(). Destroying an
// AtomicFile without a successful Publish() removes its temporary file.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file for `final_path`. Returns false when it
  // cannot be created, or when the file that `final_path` names is a
  // folder, not a regular file (kNotRegularFile), a read-only file (no
  // write permission bit, or the Windows read-only attribute), one this
  // process may not write, or (Windows) one that another program holds
  // open.
  // REQUIRES: Open() not called before.
  bool Open(const std::filesystem::path& final_path);

  // Appends bytes; a failure is remembered and reported by ok() and Commit().
  void Write(std::string_view bytes);

  // True while the file is open and every write so far has succeeded.
  bool ok() const { return open_ && !error_; }

  // The reason of the first failure of Open(), Write() or Commit(); empty
  // while there was none.
  const std::error_code& error() const { return error_; }

  // Prepare() and then Publish(): returns false (and removes the temporary
  // file) when anything failed; the older file then stays as it was.
  // REQUIRES: Open() succeeded.
  bool Commit() { return Prepare() && Publish(); }

  // Writes out what is buffered and flushes the file to the disk under its
  // temporary name. Returns false (and removes the temporary file) when
  // anything failed.
  // REQUIRES: Open() succeeded; Prepare() not called before.
  bool Prepare();

  // Moves the prepared file over the final file and flushes the folder.
  // Returns false (and removes the temporary file) when the move failed;
  // the older file then stays as it was.
  // REQUIRES: Prepare() succeeded.
  bool Publish();

  // The file that a successful Publish() replaces: the final path with its
  // links followed.
  // REQUIRES: Open() was called.
  const std::filesystem::path& target() const { return target_; }

  // Removes the temporary file of every AtomicFile of the process that has
  // not been committed, and from then on blocks any AtomicFile that would
  // create, move or remove one: for a process that is being stopped (Ctrl+C)
  // and ends right after. Safe to call from any thread, but not from a
  // signal handler.
  static void AbandonAll();

 private:
  // Checks that the file `final_path` names may be replaced (setting
  // target_ and `older`), clears the folder of abandoned temporary files and
  // names the temporary file. False, with error(), when it may not.
  bool ChooseTemporary(const std::filesystem::path& final_path, OlderFile& older);

  // Bytes gathered before they are written out.
  static constexpr std::size_t kFlushAt = 64 * 1024;

  // Writes out the buffer; false (and error()) on a failure.
  bool FlushBuffer();
  // Writes a first part of `bytes` (possibly none), its length in `wrote`.
  std::error_code WriteSome(std::string_view bytes, std::size_t& wrote);
  // Writes out the buffer and flushes the file to the disk (Windows: and
  // closes it); a failure goes to error().
  void SyncFile();
  // Closes the file, if open, without a word.
  void CloseFile();
  void Fail(std::error_code reason);
  void Discard();
  void RemoveTemporary();

  std::filesystem::path target_;     // the file replaced: final_path, links followed
  std::filesystem::path temp_path_;  // empty when there is no temporary file
  std::string buffer_;
  std::error_code error_;
  bool open_ = false;
  bool prepared_ = false;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace nolvar
