// KeyedTable: readers on many threads while writers replace and remove entries; memory that
// follows the live entries under any number of load/drop cycles.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "common/keyed_table.h"

namespace {

struct Payload {
  static std::atomic<int> live;
  int64_t a, b;  // always equal: a torn or freed object would show a != b
  Payload(int64_t v) : a(v), b(v) { ++live; }
  ~Payload() {
    a = -1;
    b = -2;
    --live;
  }
};
std::atomic<int> Payload::live{0};

TEST(KeyedTable, KeysAreThePositiveIntegers) {
  saalengine::KeyedTable<Payload> t;
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  for (int64_t key : {int64_t{0}, int64_t{-5}, std::numeric_limits<int64_t>::min()}) {
    EXPECT_FALSE(t.put(key, std::make_unique<Payload>(1)));
    EXPECT_FALSE(t.remove(key));
    EXPECT_TRUE(t.with(key, [](const Payload* p) { return p == nullptr; }));
  }
  // Keys far apart (the key counter runs on while other stores take keys) all hold.
  for (int64_t key : {int64_t{1}, int64_t{1} << 40, kMax, int64_t{4096}, int64_t{8192}}) {
    EXPECT_TRUE(t.put(key, std::make_unique<Payload>(key)));
  }
  for (int64_t key : {int64_t{1}, int64_t{1} << 40, kMax, int64_t{4096}, int64_t{8192}}) {
    EXPECT_EQ(t.with(key, [](const Payload* p) { return p ? p->a : 0; }), key);
  }
  EXPECT_TRUE(t.with(2, [](const Payload* p) { return p == nullptr; }));
  EXPECT_TRUE(t.remove(kMax));
  EXPECT_FALSE(t.remove(kMax));
  EXPECT_TRUE(t.with(kMax, [](const Payload* p) { return p == nullptr; }));
  EXPECT_EQ(t.size(), 4u);
}

TEST(KeyedTable, ReadersSeeWholeObjectsWhileWritersReplaceThem) {
  {
    saalengine::KeyedTable<Payload> t;
    ASSERT_TRUE(t.put(7, std::make_unique<Payload>(1)));
    std::atomic<bool> stop{false};
    std::atomic<long> bad{0}, seen{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 6; ++i) {
      readers.emplace_back([&] {
        while (!stop.load()) {
          t.with(7, [&](const Payload* p) {
            if (p) {
              if (p->a != p->b || p->a < 0) ++bad;
              ++seen;
            }
          });
        }
      });
    }
    // Keep writing until the readers have overlapped with the writer for a while (bounded,
    // so a loaded machine cannot hang the test).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int64_t v = 2; v < 20000 || (seen.load() < 1000 && std::chrono::steady_clock::now() < deadline); ++v) {
      if (v % 3 == 0) t.remove(7);
      else t.put(7, std::make_unique<Payload>(v));
    }
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(seen.load(), 0);
    t.remove(7);
  }
  // Everything retired has been freed once no reader held it.
  EXPECT_LE(Payload::live.load(), 1);
}

// Load/drop cycles as the engine runs them: a batch of keys from an ever-growing counter
// (other stores take keys in between), all dropped again. The index, the objects and the
// retired list stay bounded by the batch, however far the keys run.
TEST(KeyedTable, MemoryFollowsTheLiveEntriesUnderLoadDropCycles) {
  {
    saalengine::KeyedTable<Payload> t;
    constexpr int kBatch = 300;
    int64_t counter = 1;
    std::size_t max_capacity = 0;
    for (int cycle = 0; cycle < 2000; ++cycle) {
      std::vector<int64_t> keys;
      for (int i = 0; i < kBatch; ++i) {
        keys.push_back(counter);
        ASSERT_TRUE(t.put(counter, std::make_unique<Payload>(counter)));
        counter += 1 + (cycle % 7) * 1000;  // gaps: keys taken by the other stores
      }
      for (int64_t k : keys) ASSERT_TRUE(t.remove(k));
      max_capacity = std::max(max_capacity, t.capacity());
      ASSERT_EQ(t.size(), 0u);
      ASSERT_EQ(t.retired(), 0u);  // no reader: everything retired is freed at once
      ASSERT_EQ(Payload::live.load(), 0);
    }
    EXPECT_LE(max_capacity, 4u * 1024u);
    EXPECT_LE(t.capacity(), 64u);  // shrinks back once the batch is gone
  }
  EXPECT_EQ(Payload::live.load(), 0);
}

// Many keys, readers on several threads, writers adding, replacing and removing keys so
// that the index is rebuilt (grown and shrunk) under the readers. A reader must always find
// a whole object carrying its key, and find every key that is never removed.
TEST(KeyedTable, ReadersFindTheirKeysWhileTheIndexIsRebuilt) {
  {
    saalengine::KeyedTable<Payload> t;
    constexpr int64_t kStable = 64;  // keys 1..64 stay; 1000.. come and go
    for (int64_t k = 1; k <= kStable; ++k) ASSERT_TRUE(t.put(k, std::make_unique<Payload>(k)));
    std::atomic<bool> stop{false};
    std::atomic<long> bad{0}, missing{0}, lookups{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
      readers.emplace_back([&, i] {
        uint64_t x = 12345 + i;
        while (!stop.load()) {
          x = x * 6364136223846793005ULL + 1442695040888963407ULL;
          const bool stable = (x >> 60) < 8;
          const int64_t key = stable ? 1 + static_cast<int64_t>((x >> 33) % kStable)
                                     : 1000 + static_cast<int64_t>((x >> 33) % 20000);
          t.with(key, [&](const Payload* p) {
            if (p == nullptr) {
              if (stable) ++missing;
              return;
            }
            if (p->a != p->b || p->a % 1000000 != key) ++bad;
          });
          ++lookups;
        }
      });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int round = 0;
         round < 40 ||
         (lookups.load() < 100000 && std::chrono::steady_clock::now() < deadline);
         ++round) {
      const int64_t n = 500 + (round % 5) * 4000;  // grow to ~16,500 entries, shrink back
      for (int64_t k = 1000; k < 1000 + n; ++k)
        t.put(k, std::make_unique<Payload>(k + 1000000 * (round % 3)));
      for (int64_t k = 1000; k < 1000 + n; k += 2) t.put(k, std::make_unique<Payload>(k));
      for (int64_t k = 1000; k < 1000 + n; ++k) t.remove(k);
    }
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(missing.load(), 0);
    EXPECT_GT(lookups.load(), 0);
    EXPECT_EQ(t.size(), static_cast<std::size_t>(kStable));
    // With the readers gone nothing is held: one more retirement frees what waited.
    t.remove(kStable);
    EXPECT_EQ(t.retired(), 0u);
    EXPECT_EQ(Payload::live.load(), kStable - 1);
  }
  EXPECT_EQ(Payload::live.load(), 0);
}

}  // namespace
