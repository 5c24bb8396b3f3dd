// Keeps C++ exceptions inside the engine's C interface (engine-internal).
//
// An engine function whose body can throw (allocation, a lock, the standard library) runs
// that body through guarded(): an exception stops at the boundary, the calling thread's last
// error becomes "<fn>: out of memory" (std::bad_alloc) or "<fn>: internal error: <what>",
// and the function returns the failure value of its documented error convention.
#pragma once

#include <cstdio>
#include <exception>
#include <new>
#include <type_traits>

#include "saalengine/dllmain.h"

namespace saalengine {

// Sets the last error for the exception being handled; call only inside a catch block.
inline void set_exception_error(const char* fn) noexcept {
  char text[SAAL_TEXT_LEN + 1];
  try {
    throw;
  } catch (const std::bad_alloc&) {
    std::snprintf(text, sizeof text, "%s: out of memory", fn);
  } catch (const std::exception& e) {
    std::snprintf(text, sizeof text, "%s: internal error: %s", fn, e.what());
  } catch (...) {
    std::snprintf(text, sizeof text, "%s: internal error", fn);
  }
  DllSetLastErrMsg(text);
}

// Runs body() and returns its result, or `failure` (last error set) when it throws.
// Shapes: an int status (failure 1 or the library's own code), a key (failure 0), a count
// (failure -1), a double (failure NaN).
template <class Body, class R = std::invoke_result_t<Body&>>
R guarded(const char* fn, std::type_identity_t<R> failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    set_exception_error(fn);
    return failure;
  }
}

// An int status: 0 or the body's status, 1 when it throws.
template <class Body>
int guarded(const char* fn, Body&& body) noexcept {
  return guarded(fn, 1, static_cast<Body&&>(body));
}

// A function without a result: true when body() ran to its end, false (last error set)
// when it threw, so that the caller can clear its outputs.
template <class Body>
bool guarded_void(const char* fn, Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    set_exception_error(fn);
    return false;
  }
}

}  // namespace saalengine
