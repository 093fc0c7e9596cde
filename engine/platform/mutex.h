// Mutex, MutexLock and CondVar: the standard mutex and condition variable
// as Clang's thread-safety analysis sees them, so that the fields a mutex
// guards say so (NOLVAR_GUARDED_BY) and the Clang build (-Wthread-safety)
// checks every use. Other compilers see the plain types: the annotations are
// defined for Clang only.
#pragma once

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define NOLVAR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define NOLVAR_THREAD_ANNOTATION(x)
#endif

#define NOLVAR_CAPABILITY(x) NOLVAR_THREAD_ANNOTATION(capability(x))
#define NOLVAR_SCOPED_CAPABILITY NOLVAR_THREAD_ANNOTATION(scoped_lockable)
#define NOLVAR_GUARDED_BY(x) NOLVAR_THREAD_ANNOTATION(guarded_by(x))
#define NOLVAR_REQUIRES(...) NOLVAR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define NOLVAR_ACQUIRE(...) NOLVAR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define NOLVAR_RELEASE(...) NOLVAR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define NOLVAR_EXCLUDES(...) NOLVAR_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

namespace nolvar {

class NOLVAR_CAPABILITY("mutex") Mutex {
 public:
  void Lock() NOLVAR_ACQUIRE() { mu_.lock(); }
  void Unlock() NOLVAR_RELEASE() { mu_.unlock(); }

 private:
  friend class CondVar;
  std::mutex mu_;
};

// Holds a Mutex from its construction to its end, except between Unlock()
// and Lock().
class NOLVAR_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mu) NOLVAR_ACQUIRE(mu) : mu_(mu) { mu_.Lock(); }
  ~MutexLock() NOLVAR_RELEASE() {
    if (held_) mu_.Unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // REQUIRES: held.
  void Unlock() NOLVAR_RELEASE() {
    mu_.Unlock();
    held_ = false;
  }
  // REQUIRES: not held.
  void Lock() NOLVAR_ACQUIRE() {
    mu_.Lock();
    held_ = true;
  }

 private:
  Mutex& mu_;
  bool held_ = true;
};

class CondVar {
 public:
  // Lets go of `mu` until woken (or woken spuriously), then takes it again.
  void Wait(Mutex& mu) NOLVAR_REQUIRES(mu) {
    std::unique_lock<std::mutex> lock(mu.mu_, std::adopt_lock);
    cv_.wait(lock);
    lock.release();
  }
  void Signal() { cv_.notify_one(); }
  void SignalAll() { cv_.notify_all(); }

 private:
  std::condition_variable cv_;
};

}  // namespace nolvar
