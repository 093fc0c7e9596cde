// Tools of the fault tests: running the batch converter as a child process
// with a time limit and its peak memory, a tiny tmpfs, a watchdog for calls
// that might block, and measurement files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "recording_sink.h"

namespace nolvar::testing {

// A measurement file: a header, a write-time line, the data section.
inline std::string Meas(const std::string& time_fields, const std::string& data_lines) {
  return "Model,NOLVAR\r\nWrite," + time_fields + "\r\n[DATA]\r\nFreq(kHz),Level\r\n" + data_lines;
}

// What a finished (or killed) child process left.
struct ChildResult {
  int exit_code = -1;      // -1 when it did not exit normally
  int signal = 0;          // the signal that ended it, if any
  bool timed_out = false;  // killed at the time limit: it hung
  long peak_rss_kb = 0;    // its peak resident memory
  std::string out, err;
};

// Runs `argv` (argv[0] is the program) with extra environment entries
// ("NAME=value"), killing it after `limit`. Its output goes through files,
// so a child that writes much never blocks on a pipe.
inline ChildResult RunChild(const std::vector<std::string>& argv,
                            std::chrono::seconds limit = std::chrono::seconds(120),
                            const std::vector<std::string>& env = {}) {
  TempFolder io;
  const std::filesystem::path out_path = io.path() / "out", err_path = io.path() / "err";
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  ChildResult r;
  int status = 0;
  struct rusage usage {};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      r.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.peak_rss_kb = usage.ru_maxrss;
  r.out = ReadAll(out_path);
  r.err = ReadAll(err_path);
  return r;
}

// The batch converter built beside these tests.
inline ChildResult RunConvert(std::vector<std::string> args,
                              std::chrono::seconds limit = std::chrono::seconds(120),
                              const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), NOLVAR_CONVERT);
  return RunChild(args, limit, env);
}

// A tmpfs mounted on a fresh folder for the life of the object. Mounting
// needs privileges; mounted() tells whether it worked (why() says why not).
class TinyTmpfs {
 public:
  explicit TinyTmpfs(const std::string& options) {
    if (mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::string("mount -t tmpfs -o ") + options + " refused: " + std::strerror(errno);
    }
  }
  ~TinyTmpfs() {
    if (mounted_) umount2(folder_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return folder_.path(); }

  // Bytes still free for an unprivileged writer.
  std::uintmax_t Free() const {
    struct statvfs s {};
    statvfs(folder_.path().c_str(), &s);
    return static_cast<std::uintmax_t>(s.f_bavail) * s.f_frsize;
  }

 private:
  TempFolder folder_;
  bool mounted_ = false;
  std::string why_;
};

// Runs `work` on another thread and waits up to `limit` for it. When it
// has not finished by then, calls `unblock` (which must make it finish,
// e.g. by opening the other end of a FIFO) and returns false.
inline bool FinishesWithin(std::chrono::seconds limit, const std::function<void()>& work,
                           const std::function<void()>& unblock) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  bool in_time = done.wait_for(limit) == std::future_status::ready;
  if (!in_time) unblock();
  thread.join();
  return in_time;
}

// Opens the writing end of a FIFO and closes it again, so that a reader
// blocked in opening it goes on and sees the end of the data.
inline void PokeFifo(const std::filesystem::path& fifo) {
  int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) close(fd);
}

// True when any recorded call contains `text`.
inline bool Saw(const RecordingSink& sink, const std::string& text) {
  for (const std::string& call : sink.calls) {
    if (call.find(text) != std::string::npos) return true;
  }
  return false;
}

// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace nolvar::testing
