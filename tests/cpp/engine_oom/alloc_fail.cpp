// The replaced global allocation functions (see alloc_fail.h).
#include "alloc_fail.h"

#include <cstdlib>
#include <new>

#include "saalengine/dllmain.h"

namespace {

// Per thread: allocations still allowed (-1: no limit) and those refused.
thread_local long t_left = -1;
// t_refused counts refusals since the last arm(), which zeroes it; disarm() hands the count back.
// Both counters are thread_local, so arming one thread never makes another thread's allocations
// fail.
thread_local long t_refused = 0;

// True when this allocation must fail.
bool refuse() {
  // A negative budget means disarmed: every allocation passes and none is counted.
  if (t_left < 0) return false;
  // At zero the budget stays at zero, so every later call is refused and counted. For example,
  // after arm(2) the first two allocations pass (2 to 1, 1 to 0) and the third and all later ones
  // fail.
  if (t_left == 0) {
    ++t_refused;
    return true;
  }
  --t_left;
  return false;
}

void* allocate(std::size_t n, std::size_t align) {
  if (refuse()) return nullptr;
  // A zero-byte request is treated as one byte. malloc(0) may return null, which allocate_or_throw
  // would turn into a spurious bad_alloc.
  if (n == 0) n = 1;
  // Ordinary alignments go to malloc. The larger ones still come from the C allocator, which is
  // why every operator delete below can release with std::free.
  if (align <= alignof(std::max_align_t)) return std::malloc(n);
  // aligned_alloc takes a size that is a multiple of the alignment, so n is rounded up. For
  // example, n = 100 with align = 64 gives (163 / 64) * 64 = 128.
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}

void* allocate_or_throw(std::size_t n, std::size_t align) {
  void* p = allocate(n, align);
  // Only the throwing forms route through here. The nothrow forms call allocate directly and pass
  // the null on.
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace oom {

void arm(long allowed) {
  // The count is reset before the new budget takes effect, so disarm() reports only refusals from
  // this arming.
  t_refused = 0;
  t_left = allowed;
}

long disarm() {
  t_left = -1;
  return t_refused;
}

std::string last_error() {
  char msg[SAAL_TEXT_LEN + 1];
  // The returned std::string allocates. Callers that armed should call this only after disarm(),
  // or the copy itself can be refused.
  GetLastErrMsg(msg);
  return msg;
}

}  // namespace oom

// The plain forms pass this alignment so they always take the malloc branch of allocate.
constexpr std::size_t kPlain = alignof(std::max_align_t);

void* operator new(std::size_t n) { return allocate_or_throw(n, kPlain); }
void* operator new[](std::size_t n) { return allocate_or_throw(n, kPlain); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n, kPlain); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return allocate(n, kPlain);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, static_cast<std::size_t>(a));
}

// Every delete form below is std::free, whatever size or alignment it is given; this matches both
// allocation branches.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
