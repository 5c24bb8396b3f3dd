// One ephemeris shared by pool threads that read it while another thread adds states.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "src/elements/ephemeris/ephemeris.h"
#include "src/lib/thread_pool.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using ephem_test::Kepler;
using orv::Ephemeris;
using orv::Epoch;
using orv::TimeSystem;

// Days since 1950, the unit of Epoch's days_since_1950.
constexpr double kT0 = 26450.0;

TEST(EphemerisConcurrency, ReadersSeeAGrowingConsistentStoreWhileAWriterAdds) {
  const Kepler leo{6778.0, 0.001, 51.6, 30.0, 40.0, 10.0, kT0};
  constexpr int kStates = 3000;
  std::vector<int> order(kStates);
  std::iota(order.begin(), order.end(), 1);
  // Offsets of 1 to 3000 minutes are shuffled with a fixed seed, so the writer adds states out of
  // epoch order but reproducibly.
  std::shuffle(order.begin(), order.end(), std::mt19937(7));

  // Starting from the kT0 state keeps the range start at kT0 throughout and means a reader never
  // sees an empty store.
  Ephemeris shared = *Ephemeris::create("LEO", std::nullopt, leo.at(kT0));
  std::atomic<int> reading{0};
  std::atomic<long> failures{0};
  std::thread writer([&] {
    while (reading.load() == 0) std::this_thread::yield();
    for (int k : order)
      if (!shared.add_state(leo.at(kT0 + k * 60.0 / 86400.0)).ok()) ++failures;
  });

  const std::size_t readers = std::max<std::size_t>(2, orv::pool::thread_count());
  orv::pool::parallel_for(readers, [&](std::size_t r) {
    std::mt19937 rng(static_cast<unsigned>(r));
    // The picks run from just before kT0 to 10 minutes past the last epoch to be added, yet the
    // check below still requires a finite state for each one.
    std::uniform_real_distribution<double> pick(kT0 - 0.01, kT0 + (kStates + 10) * 60.0 / 86400.0);
    std::size_t last_count = 0;
    double last_end = kT0;
    ++reading;
    // A bounded number of reads: the platform's reader-writer lock lets readers in while a
    // writer waits, so readers that never paused would hold the writer off.
    for (int k = 0; k < 20000; ++k) {
      const std::size_t n = shared.get_number_of_states();
      const auto range = shared.get_epoch_range();
      const auto s = shared.get_state_at_epoch(Epoch(pick(rng), TimeSystem::UTC));
      // A reader may see states arrive but never leave: the count must not drop, the range must
      // start at kT0, and the range end must not move back.
      const bool ok = n >= last_count && range && range->first.days_since_1950 == kT0 &&
                      range->second.days_since_1950 >= last_end && s && std::isfinite(s->position.x) &&
                      std::isfinite(s->velocity.z);
      if (!ok) ++failures;
      last_count = n;
      if (range) last_end = range->second.days_since_1950;
    }
  });
  writer.join();
  EXPECT_EQ(failures.load(), 0);

  // The result is the store built on one thread.
  ASSERT_EQ(shared.get_number_of_states(), static_cast<std::size_t>(kStates + 1));
  // The same 3001 one-minute states are added in order on one thread; the two stores must agree to
  // 1e-9 km at 97.3 s steps, most of which fall off the grid.
  const Ephemeris serial = ephem_test::build_ephemeris(
      "SERIAL", [&](double t) { return leo.at(t); }, kT0, kT0 + kStates * 60.0 / 86400.0, 60.0);
  for (double u = 0.0; u < kStates * 60.0; u += 97.3) {
    const Epoch e(kT0 + u / 86400.0, TimeSystem::UTC);
    const auto a = shared.get_state_at_epoch(e);
    const auto b = serial.get_state_at_epoch(e);
    ASSERT_TRUE(a && b);
    EXPECT_LT(a->position.distance(b->position), 1e-9) << u;
  }
}

}  // namespace
