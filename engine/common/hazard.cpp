#include "common/hazard.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <thread>

namespace saalengine::hazard {

namespace {

std::atomic<Record*> g_head{nullptr};
// Guards alive on threads that could not allocate a record; while not zero, nothing retired
// is freed.
std::atomic<long> g_unrecorded{0};

struct ThreadRecord {
  Record* rec = nullptr;
  ~ThreadRecord() {
    if (rec) {
      for (auto& p : rec->ptr) p.store(nullptr, std::memory_order_release);
      rec->depth = 0;
      rec->active.store(false, std::memory_order_release);
    }
  }
};

thread_local ThreadRecord t_record;

// Every pointer published at this moment, sorted.
std::vector<const void*> published() {
  std::vector<const void*> out;
  for (Record* r = g_head.load(std::memory_order_acquire); r; r = r->next) {
    for (const auto& slot : r->ptr) {
      const void* p = slot.load(std::memory_order_seq_cst);
      if (p) out.push_back(p);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

Record* acquire_record() noexcept {
  if (t_record.rec) return t_record.rec;
  for (Record* r = g_head.load(std::memory_order_acquire); r; r = r->next) {
    bool expected = false;
    if (!r->active.load(std::memory_order_relaxed) &&
        r->active.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
      t_record.rec = r;
      return r;
    }
  }
  auto* r = new (std::nothrow) Record();
  if (r == nullptr) return nullptr;
  r->active.store(true, std::memory_order_relaxed);
  Record* head = g_head.load(std::memory_order_acquire);
  do {
    r->next = head;
  } while (!g_head.compare_exchange_weak(head, r, std::memory_order_acq_rel));
  t_record.rec = r;
  return r;
}

Guard::Guard() noexcept : rec_(acquire_record()), slot_(0) {
  if (rec_ == nullptr) {
    g_unrecorded.fetch_add(1, std::memory_order_seq_cst);
    return;
  }
  slot_ = rec_->depth;
  // Deeper nesting than the slots allow is a programming error of the engine.
  if (slot_ >= Record::kSlots) std::abort();
  ++rec_->depth;
}

Guard::~Guard() {
  if (rec_ == nullptr) {
    g_unrecorded.fetch_sub(1, std::memory_order_seq_cst);
    return;
  }
  clear();
  --rec_->depth;
}

bool is_protected(const void* p) {
  if (g_unrecorded.load(std::memory_order_seq_cst) != 0) return true;
  for (Record* r = g_head.load(std::memory_order_acquire); r; r = r->next)
    for (const auto& slot : r->ptr)
      if (slot.load(std::memory_order_seq_cst) == p) return true;
  return false;
}

RetireList::~RetireList() {
  for (const Item& it : items_) it.destroy(it.p);
}

std::size_t RetireList::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_.size();
}

void RetireList::add(const void* p, void (*destroy)(const void*)) {
  std::vector<Item> free_now;
  bool queued = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      items_.push_back(Item{p, destroy});
    } catch (const std::bad_alloc&) {
      queued = false;
    }
    try {
      const std::vector<const void*> held = published();
      if (g_unrecorded.load(std::memory_order_seq_cst) == 0) {
        auto keep = std::partition(items_.begin(), items_.end(), [&held](const Item& it) {
          return std::binary_search(held.begin(), held.end(), it.p);
        });
        free_now.assign(keep, items_.end());
        items_.erase(keep, items_.end());
      }
    } catch (const std::bad_alloc&) {
      // Nothing is lost: the waiting objects are looked at again on the next retirement.
    }
  }
  if (!queued) {
    // No room to let p wait: readers hold an object only for one call, so wait for them.
    while (is_protected(p)) std::this_thread::yield();
    destroy(p);
  }
  for (const Item& it : free_now) it.destroy(it.p);
}

}  // namespace saalengine::hazard
