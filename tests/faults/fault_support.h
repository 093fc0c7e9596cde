// Tools of the fault tests: running the batch converter, or a piece of
// work that might block, as a child process with a time limit and its peak
// memory; a tiny tmpfs; measurement files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/meas_files.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiny_tmpfs.h"

namespace nolvar::testing {

// What a finished (or killed) child process left.
struct ChildResult {
  int exit_code = -1;      // -1 when it did not exit normally
  int signal = 0;          // the signal that ended it, if any
  bool timed_out = false;  // killed at the time limit: it hung
  long peak_rss_kb = 0;    // its peak resident memory
  std::string out, err;
};

// A child process that runs `argv` (argv[0] is the program) with extra
// environment entries ("NAME=value"); `in_child` runs in the child just
// before the program starts (to set a resource limit). Its output goes
// through files, so a child that writes much never blocks on a pipe.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                 const std::function<void()>& in_child = {}) {
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(OutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(ErrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      if (in_child) in_child();
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // What the child has written so far to standard output and error.
  std::string OutSoFar() const { return ReadAll(OutPath()); }
  std::string ErrSoFar() const { return ReadAll(ErrPath()); }

  // Waits for the child to end, killing it after `limit`.
  ChildResult Wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
    ChildResult r;
    int status = 0;
    struct rusage usage {};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      pid_t done = wait4(pid_, &status, WNOHANG, &usage);
      if (done == pid_) break;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        wait4(pid_, &status, 0, &usage);
        r.timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.peak_rss_kb = usage.ru_maxrss;
    r.out = ReadAll(OutPath());
    r.err = ReadAll(ErrPath());
    return r;
  }

 private:
  std::filesystem::path OutPath() const { return io_.path() / "out"; }
  std::filesystem::path ErrPath() const { return io_.path() / "err"; }

  TempFolder io_;
  pid_t pid_;
};

// Runs a Child to its end, killing it after `limit`.
inline ChildResult RunChild(const std::vector<std::string>& argv,
                            std::chrono::seconds limit = std::chrono::seconds(120),
                            const std::vector<std::string>& env = {},
                            const std::function<void()>& in_child = {}) {
  return Child(argv, env, in_child).Wait(limit);
}

// The batch converter built beside these tests.
inline ChildResult RunConvert(std::vector<std::string> args,
                              std::chrono::seconds limit = std::chrono::seconds(120),
                              const std::vector<std::string>& env = {},
                              const std::function<void()>& in_child = {}) {
  args.insert(args.begin(), NOLVAR_CONVERT);
  return RunChild(args, limit, env, in_child);
}

// What a forked piece of work returned.
struct ForkedResult {
  bool finished = false;  // false: killed at the time limit, it blocked
  std::string text;       // what the work returned
  long peak_rss_kb = 0;   // the child's peak resident memory
};

// Runs `work` in a forked child of this process, so that a call that
// blocks for good (a FIFO nobody writes, a device that never ends) is
// killed at `limit` and reported instead of hanging the test.
// REQUIRES: no other thread runs in this process.
inline ForkedResult RunForked(const std::function<std::string()>& work,
                              std::chrono::seconds limit = std::chrono::seconds(20)) {
  TempFolder io;
  const std::filesystem::path result = io.path() / "result";
  std::fflush(nullptr);  // so that the child does not write this process's output again
  pid_t pid = fork();
  if (pid == 0) {
    std::string text;
    try {
      text = work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "forked work threw: %s\n", e.what());
      _exit(2);
    } catch (...) {
      _exit(2);
    }
    std::FILE* f = std::fopen(result.c_str(), "wb");
    if (f != nullptr) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    _exit(f != nullptr ? 0 : 1);
  }
  ForkedResult r;
  int status = 0;
  struct rusage usage {};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      r.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.peak_rss_kb = usage.ru_maxrss;
  if (r.finished) r.text = ReadAll(result);
  return r;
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
