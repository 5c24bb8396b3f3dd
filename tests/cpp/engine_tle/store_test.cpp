// The element-set store: add, copy back, remove, refusals, and many threads at once.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "saalengine/dllmain.h"

namespace {

// Entry i holds 0.25 * i, so a shifted or dropped position shows in any comparison; position 0
// carries the given number and position 5 is 0, one of the ephemeris types the store accepts (see
// the loop at the end of RefusesUnusableArrays).
std::array<double, 64> sample_array(double number) {
  std::array<double, 64> xa{};
  for (int i = 0; i < 64; ++i) xa[i] = 0.25 * i;
  xa[0] = number;
  xa[5] = 0.0;
  return xa;
}

TEST(TleStore, AddGetRemove) {
  std::array<double, 64> xa = sample_array(25544.0);
  char xs[SAAL_TEXT_LEN + 1] = "U98067A";
  const int64_t key = TleAddSatFrArray(xa.data(), xs);
  ASSERT_GT(key, 0) << tle_test::last_error();

  // The store holds copies: changing the caller's arrays afterwards changes nothing.
  xa[20] = -1.0;
  std::strcpy(xs, "Cchanged");
  std::array<double, 64> got{};
  char got_xs[SAAL_TEXT_LEN + 1];
  // Pre-filling with '#' lets the loop below prove that the read writes the terminator and clears
  // every byte after the text to '\0'.
  std::memset(got_xs, '#', sizeof got_xs);
  ASSERT_EQ(TleGetSatArrays(key, got.data(), got_xs), 0);
  EXPECT_EQ(got, sample_array(25544.0));
  EXPECT_STREQ(got_xs, "U98067A");
  for (std::size_t i = std::strlen(got_xs); i < sizeof got_xs; ++i) ASSERT_EQ(got_xs[i], '\0');

  // Each addition gets a key of its own.
  const int64_t key2 = TleAddSatFrArray(xa.data(), nullptr);
  ASSERT_GT(key2, 0);
  EXPECT_NE(key2, key);
  ASSERT_EQ(TleGetSatArrays(key2, got.data(), got_xs), 0);
  EXPECT_EQ(got[20], -1.0);
  EXPECT_STREQ(got_xs, "");

  EXPECT_EQ(TleRemoveSat(key), 0);
  // Filling with 7 first shows that a failed read zeroes the whole output array.
  got.fill(7.0);
  EXPECT_NE(TleGetSatArrays(key, got.data(), got_xs), 0);
  EXPECT_NE(tle_test::last_error().find(std::to_string(key)), std::string::npos);
  for (double v : got) EXPECT_EQ(v, 0.0);
  // Removing the same key a second time fails, and the last error names TleRemoveSat.
  EXPECT_NE(TleRemoveSat(key), 0);
  EXPECT_NE(tle_test::last_error().find("TleRemoveSat"), std::string::npos);
  // The other set is untouched.
  EXPECT_EQ(TleGetSatArrays(key2, got.data(), got_xs), 0);
  EXPECT_EQ(TleRemoveSat(key2), 0);
}

TEST(TleStore, UnknownKeysFail) {
  std::array<double, 64> got{};
  char xs[SAAL_TEXT_LEN + 1];
  // Zero, a negative key and 2^60 must all be refused by both the read and the removal.
  for (int64_t key : {int64_t{0}, int64_t{-5}, int64_t{1} << 60}) {
    EXPECT_NE(TleGetSatArrays(key, got.data(), xs), 0) << key;
    EXPECT_NE(TleRemoveSat(key), 0) << key;
  }
}

TEST(TleStore, RefusesUnusableArrays) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    int pos;
    double value;
    const char* expect;
  };
  // Position 50 shows that non-finite values are refused in any of the 64 positions, not just
  // those in use. Position 5 must be one of 0, 2, 4 or 6 (accepted below), so 1, 4.5 and -2 are
  // refused.
  const Case cases[] = {
      {"NaN eccentricity", 22, nan, "position 22"},
      {"infinite epoch", 1, std::numeric_limits<double>::infinity(), "position 1"},
      {"NaN in an unused position", 50, nan, "position 50"},
      {"ephemeris type 1", 5, 1.0, "ephemeris type"},
      {"ephemeris type 4.5", 5, 4.5, "ephemeris type"},
      {"ephemeris type -2", 5, -2.0, "ephemeris type"},
  };
  for (const Case& c : cases) {
    std::array<double, 64> xa = sample_array(1.0);
    xa[c.pos] = c.value;
    // Clearing the last error first ensures that the message checked below comes from this refused
    // call.
    DllSetLastErrMsg("");
    EXPECT_EQ(TleAddSatFrArray(xa.data(), "U"), 0) << c.what;
    const std::string e = tle_test::last_error();
    EXPECT_NE(e.find("TleAddSatFrArray"), std::string::npos) << e;
    EXPECT_NE(e.find(c.expect), std::string::npos) << c.what << ": " << e;
  }
  EXPECT_EQ(TleAddSatFrArray(nullptr, "U"), 0);
  for (double type : {0.0, 2.0, 4.0, 6.0}) {
    std::array<double, 64> xa = sample_array(1.0);
    xa[5] = type;
    const int64_t key = TleAddSatFrArray(xa.data(), "U");
    EXPECT_GT(key, 0) << type;
    EXPECT_EQ(TleRemoveSat(key), 0);
  }
}

// Smoke test: threads add, read back and remove their own sets while others read a shared
// one; every key is distinct and every copy is the set that was added under it.
TEST(TleStore, ManyThreadsAddReadRemove) {
  const std::array<double, 64> shared_xa = sample_array(424242.0);
  const int64_t shared_key = TleAddSatFrArray(shared_xa.data(), "Sshared");
  ASSERT_GT(shared_key, 0);

  constexpr int kThreads = 8, kPerThread = 300;
  // Each thread appends only to its own keys[t], so the vectors need no lock; they are read only
  // after every thread has joined.
  std::vector<std::vector<int64_t>> keys(kThreads);
  std::atomic<int> faults{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t) {
    pool.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Because i < 300 < 10000, the number is unique across threads (t = 3, i = 7 gives 30007),
        // and the check after the join compares against it.
        const double number = t * 10000.0 + i;
        const std::array<double, 64> xa = sample_array(number);
        std::string text("U");
        text += std::to_string(t);
        text += '-';
        text += std::to_string(i);
        const int64_t key = TleAddSatFrArray(xa.data(), text.c_str());
        if (key <= 0) {
          ++faults;
          continue;
        }
        keys[t].push_back(key);
        std::array<double, 64> got{};
        char xs[SAAL_TEXT_LEN + 1];
        // Failures are counted in an atomic and checked once after the join, rather than asserted
        // inside the workers.
        if (TleGetSatArrays(key, got.data(), xs) != 0 || got != xa || text != xs) ++faults;
        if (TleGetSatArrays(shared_key, got.data(), xs) != 0 || got != shared_xa) ++faults;
        // Even-numbered sets are removed at once and odd ones are kept. The later loop's i % 2
        // matches this i only if no add failed, because a failed add skips the push_back; faults
        // == 0 covers that case.
        if (i % 2 == 0 && TleRemoveSat(key) != 0) ++faults;
      }
    });
  }
  for (auto& th : pool) th.join();
  EXPECT_EQ(faults.load(), 0);

  std::set<int64_t> all;
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < keys[t].size(); ++i) {
      EXPECT_TRUE(all.insert(keys[t][i]).second) << "key " << keys[t][i] << " given twice";
      std::array<double, 64> got{};
      char xs[SAAL_TEXT_LEN + 1];
      const bool removed = i % 2 == 0;
      EXPECT_EQ(TleGetSatArrays(keys[t][i], got.data(), xs) != 0, removed);
      if (!removed) {
        EXPECT_EQ(got[0], t * 10000.0 + static_cast<double>(i));
        EXPECT_EQ(TleRemoveSat(keys[t][i]), 0);
      }
    }
  }
  // 8 threads × 300 adds give 2400 keys, and the set proves that none of them repeats.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
  EXPECT_EQ(TleRemoveSat(shared_key), 0);
}

}  // namespace
