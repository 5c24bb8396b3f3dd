// SAAL_BLS_LOCK: the process-wide lock of the estimator's parallel sections. It protects
// no data: holding it is the permission to touch the astrodynamics libraries' process-wide
// state from there. Propagation and the topocentric conversion do not touch any (the
// satellite tables are read without locks and every error message is kept per thread),
// so predictions run in parallel; the lock is taken where a failed prediction reads the
// libraries' last error message into its error text (prediction.h).
//
// A failure (exception) escaping while the lock is held poisons it for the rest of the
// process; every later acquisition is then a broken invariant (Panic "saal bls lock
// poisoned").
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

#include "src/lib/panic.h"

namespace orv::bls {

// A mutex that remembers a failure of a holder. lock() on a poisoned mutex fails with
// Panic "saal bls lock poisoned" (the mutex is not held afterwards).
class PoisonableMutex {
 public:
  void lock();
  void unlock() { mutex_.unlock(); }
  void poison() { poisoned_.store(true, std::memory_order_release); }
  bool poisoned() const { return poisoned_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
};

PoisonableMutex& saal_bls_lock();

// Runs f() holding `mutex` and returns its result; an exception leaving f poisons it.
template <class F>
decltype(auto) with_lock(PoisonableMutex& mutex, F&& f) {
  mutex.lock();
  struct Release {
    PoisonableMutex& m;
    int exceptions = std::uncaught_exceptions();
    ~Release() {
      if (std::uncaught_exceptions() > exceptions) m.poison();
      m.unlock();
    }
  } release{mutex};
  return std::forward<F>(f)();
}

// Runs f() holding SAAL_BLS_LOCK.
template <class F>
decltype(auto) with_saal_bls_lock(F&& f) {
  return with_lock(saal_bls_lock(), std::forward<F>(f));
}

}  // namespace orv::bls
