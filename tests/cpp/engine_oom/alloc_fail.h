// Allocation failure on demand: this test executable replaces the global operator new (the
// engine libraries and the C++ runtime they call resolve to it), so a thread can let a given
// number of allocations succeed and have every later one fail.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace oom {

// The calling thread's next `allowed` allocations succeed; every later one throws
// std::bad_alloc (the nothrow forms return nullptr) until disarm().
void arm(long allowed);
// Ends the failures on the calling thread; returns how many allocations were refused.
long disarm();

// The calling thread's last engine error.
std::string last_error();

// Runs call() with n = 0, 1, 2, ... allocations allowed until a run refuses none, and hands
// each result to check(result, refused, n) after the failures end (check may use gtest and
// allocate). Returns the allocations of the complete run; fails the test past `limit`.
template <class Call, class Check>
long sweep(Call&& call, Check&& check, long limit = 20000) {
  for (long n = 0; n <= limit; ++n) {
    arm(n);
    try {
      auto result = call();
      const long refused = disarm();
      check(result, refused > 0, n);
      if (refused == 0) return n;
    } catch (...) {
      disarm();
      ADD_FAILURE() << "an exception left the engine with " << n << " allocations allowed";
      return n;
    }
  }
  ADD_FAILURE() << "still allocating after " << limit << " allocations";
  return limit;
}

}  // namespace oom
