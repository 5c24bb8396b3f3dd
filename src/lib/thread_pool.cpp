#include "src/lib/thread_pool.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orv::pool {

namespace {

struct Pool {
  std::size_t size;
  std::unique_ptr<tbb::global_control> control;
  std::unique_ptr<tbb::task_arena> arena;
};

std::mutex g_mutex;
std::atomic<Pool*> g_pool{nullptr};

std::size_t capped(std::size_t n) { return n < kMaxThreadCount ? n : kMaxThreadCount; }

// A plain positive decimal integer (digits only, not all zeros), capped; anything else,
// an empty value included, counts as unset. Digits are read without overflow: a value
// past the cap stays past it.
std::optional<std::size_t> env_count(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  std::size_t n = 0;
  for (const char* p = v; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    n = capped(n * 10 + static_cast<std::size_t>(*p - '0'));
  }
  if (n == 0) return std::nullopt;
  return n;
}

Pool* create_locked(std::size_t count) {
  auto* p = new Pool();
  p->size = count;
  // Allow `count` threads in all (the calling thread plus count - 1 workers per arena;
  // nested arenas are not used).
  p->control = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                     count);
  p->arena = std::make_unique<tbb::task_arena>(static_cast<int>(count));
  p->arena->initialize();
  g_pool.store(p, std::memory_order_release);
  return p;
}

Pool* get_or_create() {
  Pool* p = g_pool.load(std::memory_order_acquire);
  if (p != nullptr) return p;
  std::lock_guard<std::mutex> lock(g_mutex);
  p = g_pool.load(std::memory_order_acquire);
  if (p != nullptr) return p;
  return create_locked(default_thread_count());
}

}  // namespace

std::size_t default_thread_count() {
  if (auto n = env_count("RAYON_NUM_THREADS")) return *n;
  if (auto n = env_count("RAYON_RS_NUM_CPUS")) return *n;
  int n = tbb::info::default_concurrency();
  return n > 0 ? capped(static_cast<std::size_t>(n)) : 1;
}

std::optional<std::string> build_global(std::size_t count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_pool.load(std::memory_order_acquire) != nullptr)
    return std::string("ThreadPoolBuildError { kind: GlobalPoolAlreadyInitialized }");
  Pool* p = create_locked(count == 0 ? default_thread_count() : capped(count));
  // Wait until the workers of the new pool have started: occupy every slot once.
  std::size_t n = p->size;
  if (n > 1) {
    std::latch started(static_cast<std::ptrdiff_t>(n));
    p->arena->execute([&] {
      tbb::task_group g;
      for (std::size_t i = 0; i < n; ++i) {
        g.run([&] {
          started.count_down();
          // Bounded wait: a worker that cannot join must not hang the caller.
          for (int k = 0; k < 2000 && !started.try_wait(); ++k)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        });
      }
      g.wait();
    });
  }
  return std::nullopt;
}

// The system builds no pool but the global one, so a pool task's own pool is the global
// pool and one answer serves both cases.
std::size_t thread_count() { return get_or_create()->size; }

tbb::task_arena& arena() { return *get_or_create()->arena; }

}  // namespace orv::pool
