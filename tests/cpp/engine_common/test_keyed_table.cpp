// KeyedTable: readers on many threads while writers replace and remove entries.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

TEST(KeyedTable, InvalidKeysHoldNothing) {
  saalengine::KeyedTable<Payload> t;
  for (int64_t key : {int64_t{0}, int64_t{-5}, int64_t{1} << 40}) {
    EXPECT_FALSE(t.put(key, std::make_unique<Payload>(1)));
    EXPECT_FALSE(t.remove(key));
    EXPECT_TRUE(t.with(key, [](const Payload* p) { return p == nullptr; }));
  }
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

}  // namespace
