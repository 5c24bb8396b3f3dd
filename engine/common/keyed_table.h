// KeyedTable<T>: a process-wide table of immutable objects indexed by the engine's keys
// (positive integers from DllNewKey), built for many threads reading at once.
//
// Readers take no lock and perform no shared read-modify-write: they publish what they use
// in per-thread hazard slots (common/hazard.h). Writers, one at a time, replace or remove an
// entry with one atomic store and retire the old object, which is freed once no reader
// holds it. A reader therefore sees either the old or the new object, never a torn or
// freed one.
//
// Index: an open-addressing hash table (linear probing) of pointers to nodes (key, object).
// Removal leaves a tombstone; when live entries and tombstones fill half the slots, or live
// entries fall below an eighth of them, writers build a new index sized to the live count
// and publish it whole; readers that raced with the switch start again on the new one. So
// memory follows the number of live entries, whatever the values of the keys.
//
// Keys are never reused (DllNewKey counts up for the life of the process, 2^63 keys): a
// holder of a removed key finds nothing, never someone else's object. Reusing keys would
// keep the index dense, but a stale key, kept by a caller after its release, could then
// reach another satellite; the hash index makes reuse unnecessary.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

#include "common/hazard.h"

namespace saalengine {

template <class T>
class KeyedTable {
 public:
  KeyedTable() : index_(new Index(kMinCapacity)) {}
  KeyedTable(const KeyedTable&) = delete;
  KeyedTable& operator=(const KeyedTable&) = delete;
  // Only when no reader or writer is left.
  ~KeyedTable() {
    const Index* ix = index_.load(std::memory_order_relaxed);
    for (std::size_t j = 0; j <= ix->mask; ++j) {
      const Node* q = ix->slots[j].load(std::memory_order_relaxed);
      if (q != nullptr && q != tombstone()) delete q;
    }
    delete ix;
  }

  static bool valid_key(int64_t key) { return key > 0; }

  // Calls f(const T*) with the current object of `key` (nullptr when there is none); the
  // object stays alive for the duration of the call.
  template <class F>
  decltype(auto) with(int64_t key, F&& f) const {
    hazard::Guard index_guard, node_guard;
    const Node* found = valid_key(key) ? find(key, index_guard, node_guard) : nullptr;
    return f(found ? found->obj.get() : nullptr);
  }

  // Installs obj for key (replacing any previous object); false for an invalid key. When it
  // throws (std::bad_alloc), the table is as it was and obj is freed.
  bool put(int64_t key, std::unique_ptr<T> obj) {
    if (!valid_key(key)) return false;
    std::unique_ptr<Node> made(new Node{key, std::unique_ptr<const T>(obj.release())});
    std::lock_guard<std::mutex> lock(write_mutex_);
    const Index* ix = index_.load(std::memory_order_relaxed);
    std::size_t j = home(key, ix->mask);
    for (;; j = (j + 1) & ix->mask) {
      const Node* q = ix->slots[j].load(std::memory_order_relaxed);
      if (q == nullptr) break;
      if (q != tombstone() && q->key == key) {
        ix->slots[j].store(made.release(), std::memory_order_seq_cst);
        retired_.retire(q);
        return true;
      }
    }
    if (2 * (used_ + 1) > ix->mask + 1) {
      ix = rebuild(live_ + 1);
      for (j = home(key, ix->mask); ix->slots[j].load(std::memory_order_relaxed) != nullptr;
           j = (j + 1) & ix->mask) {
      }
    }
    ix->slots[j].store(made.release(), std::memory_order_seq_cst);
    ++live_;
    ++used_;
    return true;
  }

  // Removes key's object; false when there was none. Never fails for want of memory.
  bool remove(int64_t key) {
    if (!valid_key(key)) return false;
    std::lock_guard<std::mutex> lock(write_mutex_);
    const Index* ix = index_.load(std::memory_order_relaxed);
    for (std::size_t j = home(key, ix->mask);; j = (j + 1) & ix->mask) {
      const Node* q = ix->slots[j].load(std::memory_order_relaxed);
      if (q == nullptr) return false;
      if (q == tombstone() || q->key != key) continue;
      ix->slots[j].store(tombstone(), std::memory_order_seq_cst);
      --live_;
      retired_.retire(q);
      if (ix->mask + 1 > kMinCapacity && 8 * live_ < ix->mask + 1) {
        try {
          rebuild(live_);
        } catch (const std::bad_alloc&) {
          // The removal stands; the index shrinks on a later change.
        }
      }
      return true;
    }
  }

  // Live entries, slots of the current index and objects waiting to be freed (for tests).
  std::size_t size() const {
    std::lock_guard<std::mutex> lock(write_mutex_);
    return live_;
  }
  std::size_t capacity() const {
    std::lock_guard<std::mutex> lock(write_mutex_);
    return index_.load(std::memory_order_relaxed)->mask + 1;
  }
  std::size_t retired() const { return retired_.size(); }

 private:
  static constexpr std::size_t kMinCapacity = 16;

  struct Node {
    int64_t key;
    std::unique_ptr<const T> obj;
  };
  struct Index {
    explicit Index(std::size_t capacity)
        : mask(capacity - 1), slots(new std::atomic<const Node*>[capacity]) {
      for (std::size_t j = 0; j < capacity; ++j) slots[j].store(nullptr, std::memory_order_relaxed);
    }
    const std::size_t mask;
    std::unique_ptr<std::atomic<const Node*>[]> slots;
  };

  static const Node* tombstone() {
    static const Node mark{0, nullptr};
    return &mark;
  }
  // First slot to probe (Fibonacci hashing: neighbouring keys spread over the table).
  static std::size_t home(int64_t key, std::size_t mask) {
    uint64_t h = static_cast<uint64_t>(key) * 0x9e3779b97f4a7c15ULL;
    return static_cast<std::size_t>(h ^ (h >> 32)) & mask;
  }

  // The node of key, published in node_guard; nullptr when there is none.
  const Node* find(int64_t key, hazard::Guard& index_guard, hazard::Guard& node_guard) const {
    while (true) {
      const Index* ix = index_guard.protect(index_);
      bool restart = false;
      std::size_t j = home(key, ix->mask);
      for (std::size_t n = 0; n <= ix->mask; ++n, j = (j + 1) & ix->mask) {
        const Node* q = ix->slots[j].load(std::memory_order_acquire);
        if (q == nullptr) break;
        if (q == tombstone()) continue;
        // q is safe to read once published while still linked in the current index: a node
        // is retired only after it left the current index's slot, and a replaced index
        // never becomes current again (it is protected, so its address is not reused).
        node_guard.set(q);
        if (ix->slots[j].load(std::memory_order_seq_cst) != q ||
            index_.load(std::memory_order_seq_cst) != ix) {
          restart = true;
          break;
        }
        if (q->key == key) return q;
      }
      if (!restart) break;
    }
    node_guard.clear();
    return nullptr;
  }

  // Publishes a new index for `live` entries holding the current nodes and retires the old
  // one. Called with write_mutex_ held.
  const Index* rebuild(std::size_t live) {
    std::size_t capacity = kMinCapacity;
    while (capacity < 4 * live) capacity *= 2;
    const Index* old = index_.load(std::memory_order_relaxed);
    auto* ix = new Index(capacity);
    for (std::size_t j = 0; j <= old->mask; ++j) {
      const Node* q = old->slots[j].load(std::memory_order_relaxed);
      if (q == nullptr || q == tombstone()) continue;
      std::size_t k = home(q->key, ix->mask);
      while (ix->slots[k].load(std::memory_order_relaxed) != nullptr) k = (k + 1) & ix->mask;
      ix->slots[k].store(q, std::memory_order_relaxed);
    }
    index_.store(ix, std::memory_order_seq_cst);
    retired_.retire(old);
    used_ = live_;
    return ix;
  }

  std::atomic<const Index*> index_;
  mutable std::mutex write_mutex_;
  std::size_t live_ = 0;  // entries (write_mutex_)
  std::size_t used_ = 0;  // entries and tombstones in the current index (write_mutex_)
  hazard::RetireList retired_;
};

}  // namespace saalengine
