// KeyedTable<T>: a process-wide table of immutable objects indexed by the engine's keys
// (small positive integers from DllNewKey), built for many threads reading at once.
//
// Readers take no lock and perform no shared read-modify-write: they publish the object they
// use in a per-thread hazard slot (Michael, "Hazard Pointers: Safe Memory Reclamation for
// Lock-Free Objects", IEEE TPDS 2004). Writers replace or remove an entry with one atomic
// exchange and retire the old object, which is freed once no reader holds it. A reader
// therefore sees either the old or the new object, never a torn or freed one.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace saalengine {

namespace hazard {

// One per thread, linked into a global list and never freed (reused after thread exit).
// A thread may hold up to kSlots objects at once (nested reads).
struct Record {
  static constexpr int kSlots = 4;
  std::atomic<const void*> ptr[kSlots] = {};
  int depth = 0;  // used by the owning thread only
  std::atomic<bool> active{false};
  Record* next = nullptr;
};

Record* acquire_record();

// A reader's hazard slot for one object; cleared when the guard goes.
class Guard {
 public:
  Guard();
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

  // Loads `slot`, publishes the pointer and re-checks it: the result stays valid until the
  // guard is cleared or destroyed.
  template <class T>
  const T* protect(const std::atomic<const T*>& slot) {
    const T* p = slot.load(std::memory_order_acquire);
    while (true) {
      rec_->ptr[slot_].store(p, std::memory_order_seq_cst);
      const T* again = slot.load(std::memory_order_seq_cst);
      if (again == p) return p;
      p = again;
    }
  }
  void clear() { rec_->ptr[slot_].store(nullptr, std::memory_order_release); }

 private:
  Record* rec_;
  int slot_;
};

// True when some thread currently protects p.
bool is_protected(const void* p);

}  // namespace hazard

template <class T>
class KeyedTable {
 public:
  static constexpr int kChunkBits = 12;
  static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
  static constexpr std::size_t kMaxChunks = std::size_t{1} << 20;  // keys below 2^32

  KeyedTable() : chunks_(new std::atomic<Chunk*>[kMaxChunks]) {
    for (std::size_t i = 0; i < kMaxChunks; ++i) chunks_[i].store(nullptr, std::memory_order_relaxed);
  }
  KeyedTable(const KeyedTable&) = delete;
  KeyedTable& operator=(const KeyedTable&) = delete;

  static bool valid_key(int64_t key) {
    return key > 0 && static_cast<uint64_t>(key) < kMaxChunks * kChunkSize;
  }

  // Calls f(const T*) with the current object of `key` (nullptr when there is none); the
  // object stays alive for the duration of the call.
  template <class F>
  decltype(auto) with(int64_t key, F&& f) const {
    hazard::Guard guard;
    const std::atomic<const T*>* slot = find_slot(key);
    const T* p = slot ? guard.protect(*slot) : nullptr;
    return f(p);
  }

  // Installs obj for key (replacing any previous object); false for an invalid key.
  bool put(int64_t key, std::unique_ptr<T> obj) {
    std::atomic<const T*>* slot = slot_for_write(key);
    if (slot == nullptr) return false;
    const T* old = slot->exchange(obj.release(), std::memory_order_acq_rel);
    if (old) retire(old);
    return true;
  }

  // Removes key's object; false when there was none.
  bool remove(int64_t key) {
    std::atomic<const T*>* slot = const_cast<std::atomic<const T*>*>(find_slot(key));
    if (slot == nullptr) return false;
    const T* old = slot->exchange(nullptr, std::memory_order_acq_rel);
    if (old == nullptr) return false;
    retire(old);
    return true;
  }

 private:
  struct Chunk {
    std::array<std::atomic<const T*>, kChunkSize> slots;
    Chunk() {
      for (auto& s : slots) s.store(nullptr, std::memory_order_relaxed);
    }
  };

  const std::atomic<const T*>* find_slot(int64_t key) const {
    if (!valid_key(key)) return nullptr;
    uint64_t k = static_cast<uint64_t>(key);
    Chunk* c = chunks_[k >> kChunkBits].load(std::memory_order_acquire);
    return c ? &c->slots[k & (kChunkSize - 1)] : nullptr;
  }

  std::atomic<const T*>* slot_for_write(int64_t key) {
    if (!valid_key(key)) return nullptr;
    uint64_t k = static_cast<uint64_t>(key);
    auto& top = chunks_[k >> kChunkBits];
    Chunk* c = top.load(std::memory_order_acquire);
    if (c == nullptr) {
      std::lock_guard<std::mutex> lock(grow_mutex_);
      c = top.load(std::memory_order_acquire);
      if (c == nullptr) {
        c = new Chunk();
        top.store(c, std::memory_order_release);
      }
    }
    return &c->slots[k & (kChunkSize - 1)];
  }

  void retire(const T* p) {
    std::vector<const T*> free_now;
    {
      std::lock_guard<std::mutex> lock(retire_mutex_);
      retired_.push_back(p);
      std::vector<const T*> keep;
      for (const T* r : retired_) {
        if (hazard::is_protected(r)) keep.push_back(r);
        else free_now.push_back(r);
      }
      retired_.swap(keep);
    }
    for (const T* r : free_now) delete r;
  }

  std::unique_ptr<std::atomic<Chunk*>[]> chunks_;
  std::mutex grow_mutex_;
  std::mutex retire_mutex_;
  std::vector<const T*> retired_;
};

}  // namespace saalengine
