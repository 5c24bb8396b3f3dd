// Per-object borrow flags.
//
// Every Python object of the system wraps one core value behind a borrow flag. A call
// borrows the object shared (reading) or exclusively (changing it) for its whole duration,
// also while it has released the interpreter lock. A conflicting call fails at once with
// RuntimeError "Already borrowed" (an exclusive borrow refused) or "Already mutably
// borrowed" (a shared borrow refused) instead of waiting.
#pragma once

#include <atomic>

#include "src/bindings/kit/errors.h"

namespace orv::kit {

class BorrowFlag {
 public:
  BorrowFlag() = default;
  // A copied value starts unborrowed.
  BorrowFlag(const BorrowFlag&) {}
  BorrowFlag& operator=(const BorrowFlag&) { return *this; }

  // -1: borrowed exclusively; 0: free; n > 0: n shared borrows.
  void acquire_shared() {
    long cur = state_.load(std::memory_order_relaxed);
    while (true) {
      if (cur < 0) throw runtime_error("Already mutably borrowed");
      if (state_.compare_exchange_weak(cur, cur + 1, std::memory_order_acquire)) return;
    }
  }
  void release_shared() { state_.fetch_sub(1, std::memory_order_release); }
  void acquire_exclusive() {
    long expected = 0;
    if (!state_.compare_exchange_strong(expected, -1, std::memory_order_acquire))
      throw runtime_error("Already borrowed");
  }
  void release_exclusive() { state_.store(0, std::memory_order_release); }

 private:
  std::atomic<long> state_{0};
};

// Holds a shared borrow of obj (a wrapper with a `borrow` member) for its lifetime.
template <class W>
class Ref {
 public:
  explicit Ref(W& obj) : obj_(&obj) { obj_->borrow.acquire_shared(); }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept : obj_(o.obj_) { o.obj_ = nullptr; }
  ~Ref() {
    if (obj_) obj_->borrow.release_shared();
  }
  const W& operator*() const { return *obj_; }
  const W* operator->() const { return obj_; }

 private:
  W* obj_;
};

template <class W>
class RefMut {
 public:
  explicit RefMut(W& obj) : obj_(&obj) { obj_->borrow.acquire_exclusive(); }
  RefMut(const RefMut&) = delete;
  RefMut& operator=(const RefMut&) = delete;
  RefMut(RefMut&& o) noexcept : obj_(o.obj_) { o.obj_ = nullptr; }
  ~RefMut() {
    if (obj_) obj_->borrow.release_exclusive();
  }
  W& operator*() const { return *obj_; }
  W* operator->() const { return obj_; }

 private:
  W* obj_;
};

}  // namespace orv::kit
