// Keeps C++ exceptions inside libtle's C interface (engine-internal).
#pragma once

#include <cstdio>
#include <exception>
#include <new>

#include "saalengine/dllmain.h"

namespace saalengine::tle {

// Runs body() (returning an int status) and returns its status. An exception thrown by it
// stops at this boundary: the last error names the function and the failure, and the
// result is 1.
template <class Body>
int guarded(const char* fn, Body&& body) noexcept {
  char text[SAAL_TEXT_LEN + 1];
  try {
    return body();
  } catch (const std::bad_alloc&) {
    std::snprintf(text, sizeof text, "%s: out of memory", fn);
  } catch (const std::exception& e) {
    std::snprintf(text, sizeof text, "%s: internal error: %s", fn, e.what());
  } catch (...) {
    std::snprintf(text, sizeof text, "%s: internal error", fn);
  }
  DllSetLastErrMsg(text);
  return 1;
}

}  // namespace saalengine::tle
