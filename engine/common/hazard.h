// Hazard pointers: safe reclamation of objects that readers use without locks (Michael,
// "Hazard Pointers: Safe Memory Reclamation for Lock-Free Objects", IEEE TPDS 15, 2004).
//
// A reader publishes the pointer it is about to use in a per-thread hazard slot, then checks
// that the pointer is still reachable; from then on the object stays alive until the slot
// is cleared. A writer unlinks an object first and retires it afterwards: a RetireList
// frees it once no slot holds it. Each retirement scans the slots, so at most as many
// objects wait as there are published slots: the list cannot grow without bound.
//
// Each engine library links its own copy of this code: its readers and writers share its
// records, and objects never cross from one library's lists to another's.
//
// Nothing here fails for want of memory. A thread that cannot have a record (its first
// read, with the heap exhausted) reads under a process-wide count of such readers instead:
// while that count is not zero, retired objects wait. A retirement that finds no room in
// the list waits until no reader holds the object and frees it at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace saalengine::hazard {

// One per thread, linked into a global list and never freed (reused after thread exit).
// A thread may hold up to kSlots objects at once (nested reads).
struct Record {
  static constexpr int kSlots = 8;
  std::atomic<const void*> ptr[kSlots] = {};
  int depth = 0;  // used by the owning thread only
  std::atomic<bool> active{false};
  Record* next = nullptr;
};

// The calling thread's record, or nullptr when none can be allocated.
Record* acquire_record() noexcept;

// A reader's hazard slot for one object; cleared when the guard goes.
class Guard {
 public:
  Guard() noexcept;
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  // Loads `slot`, publishes the pointer and re-checks it: the result stays valid until the
  // guard is cleared or destroyed (for objects retired only after `slot` stopped holding
  // them).
  template <class T>
  const T* protect(const std::atomic<const T*>& slot) {
    const T* p = slot.load(std::memory_order_acquire);
    while (true) {
      set(p);
      const T* again = slot.load(std::memory_order_seq_cst);
      if (again == p) return p;
      p = again;
    }
  }
  // Publishes p; the caller then checks by its own rule that p is still reachable.
  void set(const void* p) {
    if (rec_) rec_->ptr[slot_].store(p, std::memory_order_seq_cst);
  }
  void clear() {
    if (rec_) rec_->ptr[slot_].store(nullptr, std::memory_order_release);
  }

 private:
  Record* rec_;  // nullptr: counted among the readers without a record (holds everything)
  int slot_;
};

// True when some thread currently protects p (or may: a reader without a record is active).
bool is_protected(const void* p);

// Objects unlinked by writers, freed once no hazard slot holds them. Thread-safe.
class RetireList {
 public:
  RetireList() = default;
  RetireList(const RetireList&) = delete;
  RetireList& operator=(const RetireList&) = delete;
  // Frees whatever still waits: the owner guarantees that no reader is left.
  ~RetireList();

  // Retires p (already unlinked), to be deleted as a T.
  template <class T>
  void retire(const T* p) {
    add(p, [](const void* q) { delete static_cast<const T*>(q); });
  }
  // Objects still waiting for a reader to let go.
  std::size_t size() const;

 private:
  struct Item {
    const void* p;
    void (*destroy)(const void*);
  };
  void add(const void* p, void (*destroy)(const void*));

  mutable std::mutex mutex_;
  std::vector<Item> items_;
};

}  // namespace saalengine::hazard
