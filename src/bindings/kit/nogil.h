// Running core work without the interpreter lock. Objects borrowed by the call stay
// borrowed meanwhile; log records emitted by the work are handed to Python once the lock
// is taken back.
#pragma once

#include <Python.h>

#include <utility>

namespace orv::pylog {
void flush_pending();
}

namespace orv::kit {

class Unlocked {
 public:
  Unlocked() : state_(PyEval_SaveThread()) {}
  ~Unlocked() {
    PyEval_RestoreThread(state_);
    orv::pylog::flush_pending();
  }
  Unlocked(const Unlocked&) = delete;
  Unlocked& operator=(const Unlocked&) = delete;

 private:
  PyThreadState* state_;
};

// f() must not touch Python objects.
template <class F>
decltype(auto) without_gil(F&& f) {
  Unlocked unlocked;
  return std::forward<F>(f)();
}

}  // namespace orv::kit
