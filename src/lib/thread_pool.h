// The process-wide data-parallel pool (oneTBB). Created once, either by
// set_thread_count(n) or with the default size by its first use; its size never changes
// afterwards. Default size: RAYON_NUM_THREADS, else RAYON_RS_NUM_CPUS, else the CPUs
// available to the process. An environment value counts only when it is a plain positive
// decimal integer (digits alone: no sign, blank or other character); any other value is
// ignored as if the variable were unset. Every size, requested or default, is capped at
// max_thread_count().
#pragma once

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <cstddef>
#include <optional>
#include <string>

namespace orv::pool {

// The largest pool: more threads than this are never started.
inline constexpr std::size_t kMaxThreadCount = 1024;
constexpr std::size_t max_thread_count() { return kMaxThreadCount; }

// The default size from the environment and the CPU affinity (1 to max_thread_count()).
std::size_t default_thread_count();

// Builds the pool with `count` threads (0: the default size; a count above
// max_thread_count() is reduced to it). Fails, changing nothing, when the pool exists
// already: the error's debug text is returned.
std::optional<std::string> build_global(std::size_t count);

// The pool's size; from inside a pool task, the size of the pool running it. Creates the
// pool with the default size when it does not exist yet.
std::size_t thread_count();

// The pool's arena (created on first use).
tbb::task_arena& arena();

// Runs body(i) for i in [0, n) on the pool. Exceptions thrown by body propagate.
template <class Body>
void parallel_for(std::size_t n, Body&& body) {
  if (n == 0) return;
  arena().execute([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
      for (std::size_t i = r.begin(); i != r.end(); ++i) body(i);
    });
  });
}

}  // namespace orv::pool
