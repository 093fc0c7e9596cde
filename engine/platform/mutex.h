// Mutex, MutexLock and CondVar: the standard mutex and condition variable
// as Clang's thread-safety analysis sees them, so that the fields a mutex
// guards say so (GUARDED_BY) and the Clang build (-Wthread-safety) checks
// every use. Other compilers see the plain types.
#pragma once

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define NOLVAR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define NOLVAR_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) NOLVAR_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY NOLVAR_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) NOLVAR_THREAD_ANNOTATION(guarded_by(x))
#define REQUIRES(...) NOLVAR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) NOLVAR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) NOLVAR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define EXCLUDES(...) NOLVAR_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

namespace nolvar {

class CAPABILITY("mutex") Mutex {
 public:
  void Lock() ACQUIRE() { mu_.lock(); }
  void Unlock() RELEASE() { mu_.unlock(); }

 private:
  friend class CondVar;
  std::mutex mu_;
};

// Holds a Mutex from its construction to its end, except between Unlock()
// and Lock().
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mu) ACQUIRE(mu) : mu_(mu) { mu_.Lock(); }
  ~MutexLock() RELEASE() {
    if (held_) mu_.Unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // REQUIRES: held.
  void Unlock() RELEASE() {
    mu_.Unlock();
    held_ = false;
  }
  // REQUIRES: not held.
  void Lock() ACQUIRE() {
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
  void Wait(Mutex& mu) REQUIRES(mu) {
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
