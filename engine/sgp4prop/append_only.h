// AppendOnlyArray<T>: a list that only grows, read without locks by any number of threads
// while writers, one at a time (they take lock() first), append to it (engine-internal).
//
// Elements never move: segment s holds kFirst << s elements and is allocated when the list
// first reaches it, so kSegments pointers address kCapacity elements. The writer fills an
// element, then publishes the new size with a release store; a reader that loads the size
// with acquire sees every element below it complete, and those elements never change.
// T must be trivially copyable (plain numbers).
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <mutex>
#include <type_traits>

namespace saalengine::sgp4prop {

template <class T, int kFirstBits = 6, int kSegments = 12>
class AppendOnlyArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  static constexpr std::size_t kFirst = std::size_t{1} << kFirstBits;
  static constexpr std::size_t kCapacity = kFirst * ((std::size_t{1} << kSegments) - 1);

  AppendOnlyArray() = default;
  AppendOnlyArray(const AppendOnlyArray&) = delete;
  AppendOnlyArray& operator=(const AppendOnlyArray&) = delete;
  ~AppendOnlyArray() {
    for (auto& s : segments_) delete[] s.load(std::memory_order_relaxed);
  }

  // Published elements; those below it may be read at once.
  std::size_t size() const { return size_.load(std::memory_order_acquire); }
  // Element i < size().
  const T& operator[](std::size_t i) const {
    const Place p = place(i);
    return segments_[p.segment].load(std::memory_order_acquire)[p.offset];
  }

  // Writers: the lock that serialises them, and append (false when full). Callers hold
  // the lock for push_back.
  std::mutex& lock() const { return mutex_; }
  bool push_back(const T& value) {
    const std::size_t n = size_.load(std::memory_order_relaxed);
    if (n >= kCapacity) return false;
    const Place p = place(n);
    T* segment = segments_[p.segment].load(std::memory_order_relaxed);
    if (segment == nullptr) {
      segment = new T[kFirst << p.segment];
      segments_[p.segment].store(segment, std::memory_order_release);
    }
    segment[p.offset] = value;
    size_.store(n + 1, std::memory_order_release);
    return true;
  }

 private:
  struct Place {
    int segment;
    std::size_t offset;
  };
  static Place place(std::size_t i) {
    const std::size_t j = (i >> kFirstBits) + 1;  // in [2^s, 2^(s+1)) for segment s
    const int s = std::bit_width(j) - 1;
    return Place{s, i - ((std::size_t{1} << s) - 1) * kFirst};
  }

  std::atomic<T*> segments_[kSegments] = {};
  std::atomic<std::size_t> size_{0};
  mutable std::mutex mutex_;
};

}  // namespace saalengine::sgp4prop
