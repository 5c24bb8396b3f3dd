// Many threads loading, reading and looking up at once: every good file is stored whole and
// in line order, every bad file not at all, and readers never see a torn record.
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "helpers.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 6;
constexpr int kCardsPerFile = 25;

// A type-2 card whose satellite number encodes (file, card) and whose elevation equals the
// card index, so a reader can check that the fields of one record belong together.
std::string card(int file, int index) {
  char buf[96];
  std::snprintf(buf, sizeof buf,
                "U%05d21124061%09d%06d 0010000 0100000                             2",
                file * 100 + index, index * 1000, index * 10000);
  return buf;
}

class Threads : public obs_test::StoreTest {};

TEST_F(Threads, ConcurrentLoadsAndReads) {
  // File f is bad (its last card has type 'X') when f % 3 == 2.
  std::vector<std::string> paths;
  for (int f = 0; f < kThreads * kRounds; ++f) {
    std::vector<std::string> cards;
    for (int i = 0; i < kCardsPerFile; ++i) cards.push_back(card(f, i));
    if (f % 3 == 2) cards.back()[74] = 'X';
    char name[32];
    std::snprintf(name, sizeof name, "t%d.b3", f);
    paths.push_back(obs_test::write_file(name, obs_test::lines(cards)));
  }
  const std::string sensors = obs_test::write_file("s.txt", "sensor 211\nspace\n");

  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    std::vector<int64_t> keys(4096);
    while (!done.load()) {
      const int n = ObsGetLoadedKeys(OBS_ORDER_READ, static_cast<int>(keys.size()), keys.data());
      for (int i = 0; i < n; ++i) {
        const obs_test::Fields fl = obs_test::fields(keys[static_cast<std::size_t>(i)]);
        if (fl.status != 0) continue;  // removed meanwhile: not possible here, but harmless
        if (fl.el_dec != (fl.satellite % 100) || fl.type != "2") torn.fetch_add(1);
      }
    }
  });

  std::vector<std::thread> workers;
  std::atomic<int> wrong_status{0};
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        const int f = t * kRounds + r;
        const bool ok = ObsLoadFile(paths[static_cast<std::size_t>(f)].c_str()) == 0;
        if (ok != (f % 3 != 2)) wrong_status.fetch_add(1);
        if (!ok && obs_test::last_error().find("line 25") == std::string::npos)
          wrong_status.fetch_add(1);
        if (SensorLoadFile(sensors.c_str()) != 0 || SensorGetSenKey(211) < 1)
          wrong_status.fetch_add(1);
      }
    });
  }
  for (auto& w : workers) w.join();
  done.store(true);
  reader.join();
  EXPECT_EQ(wrong_status.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(SensorGetCount(), kThreads * kRounds);

  // Each good file appears whole, as one run of consecutive records in line order.
  const std::vector<int64_t> keys = obs_test::obs_keys(OBS_ORDER_READ);
  int good = 0;
  for (int f = 0; f < kThreads * kRounds; ++f) good += f % 3 != 2;
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(good * kCardsPerFile));
  std::map<int, int> files_seen;
  for (std::size_t i = 0; i < keys.size(); i += kCardsPerFile) {
    const int file = obs_test::fields(keys[i]).satellite / 100;
    EXPECT_NE(file % 3, 2);
    ++files_seen[file];
    for (int c = 0; c < kCardsPerFile; ++c)
      ASSERT_EQ(obs_test::fields(keys[i + static_cast<std::size_t>(c)]).satellite,
                file * 100 + c);
  }
  EXPECT_EQ(files_seen.size(), static_cast<std::size_t>(good));
}

}  // namespace
