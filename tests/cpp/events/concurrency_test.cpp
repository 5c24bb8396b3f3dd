// Searches from many pool threads at once over shared ephemerides give the results of the
// same searches run one after the other, and do not block one another or a writer.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "saal/src/astro.h"
#include "src/events/close_approach_search.h"
#include "src/events/horizon_access_search.h"
#include "src/events/maneuver_search.h"
#include "src/lib/thread_pool.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using ephem_test::build_ephemeris;
using ephem_test::Kepler;
using orv::CartesianState;
using orv::CartesianVector;
using orv::Ephemeris;
using orv::Epoch;
using orv::ReferenceFrame;
using orv::TimeSpan;
using orv::TimeSystem;

constexpr double kT0 = 26450.0;
constexpr double kEnd = kT0 + 0.5;

struct Outcome {
  std::optional<double> ca_epoch, ca_distance, prox_min, dv_y;
  std::size_t accesses = 0;
  bool operator==(const Outcome&) const = default;
};

std::vector<Ephemeris> fleet() {
  std::vector<Ephemeris> out;
  for (int k = 0; k < 8; ++k) {
    const Kepler orbit{6900.0 + 15.0 * k, 0.001 * k, 40.0 + 9.0 * k, 17.0 * k, 0.0, 45.0 * k, kT0};
    out.push_back(build_ephemeris("SAT" + std::to_string(k), [&](double t) { return orbit.at(t); }, kT0, kEnd, 60.0));
  }
  return out;
}

Ephemeris site() {
  return build_ephemeris("SITE", [](double t) {
    const auto p = saal::astro::lla_to_teme(t, {40.0, -105.0, 1.6});
    return CartesianState(Epoch(t, TimeSystem::UTC), CartesianVector(p[0], p[1], p[2]), CartesianVector(),
                          ReferenceFrame::TEME);
  }, kT0, kEnd, 60.0);
}

Outcome search(const Ephemeris& a, const Ephemeris& b, const Ephemeris& sensor) {
  Outcome o;
  auto ca = orv::get_close_approach(a, b, 1e5);
  if (ca.ok() && *ca) o.ca_epoch = (*ca)->epoch.days_since_1950, o.ca_distance = (*ca)->distance;
  auto p = orv::get_proximity_event(a, b, 1e5);
  if (p.ok() && *p) o.prox_min = (*p)->minimum_distance;
  auto m = orv::get_maneuver_event(a, b, 1e5, 0.0);
  if (m.ok() && *m) o.dv_y = (*m)->delta_v.y;
  auto h = orv::get_horizon_accesses(a, sensor, 5.0, TimeSpan::from_minutes(2.0));
  if (h.ok() && *h) o.accesses = (*h)->size();
  return o;
}

TEST(SearchConcurrency, PoolResultsEqualTheSerialOnes) {
  const std::vector<Ephemeris> sats = fleet();
  const Ephemeris sensor = site();
  const std::size_t n = sats.size();
  // Every ordered pair, itself included, several times over.
  const std::size_t jobs = 4 * n * n;
  std::vector<Outcome> serial(n * n), parallel(jobs);
  for (std::size_t k = 0; k < n * n; ++k) serial[k] = search(sats[k / n], sats[k % n], sensor);
  orv::pool::parallel_for(jobs, [&](std::size_t j) {
    const std::size_t k = j % (n * n);
    parallel[j] = search(sats[k / n], sats[k % n], sensor);
  });
  std::size_t found = 0;
  for (std::size_t j = 0; j < jobs; ++j) {
    EXPECT_TRUE(parallel[j] == serial[j % (n * n)]) << j;
    found += serial[j % (n * n)].ca_distance.has_value();
  }
  EXPECT_GT(found, n);  // the pairs do meet
}

TEST(SearchConcurrency, OpposedLockOrdersAndAWriterDoNotBlock) {
  // Searches of (a, b) and (b, a) take the two ephemerides' locks in opposite orders while a
  // writer keeps adding states to both (past their spans, so the searches see growing
  // spans). Every call must return.
  std::vector<Ephemeris> sats = fleet();
  const Ephemeris sensor = site();
  Ephemeris a = sats[0], b = sats[1];
  const Kepler orbit{6900.0, 0.0, 40.0, 0.0, 0.0, 0.0, kT0};
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int k = 1; k <= 200 && !stop; ++k) {
      const double t = kEnd + k * 60.0 / 86400.0;
      ASSERT_TRUE(a.add_state(orbit.at(t)).ok());
      ASSERT_TRUE(b.add_state(orbit.at(t)).ok());
    }
  });
  std::atomic<int> done{0};
  orv::pool::parallel_for(64, [&](std::size_t j) {
    const bool forward = j % 2 == 0;
    (void)search(forward ? a : b, forward ? b : a, sensor);
    ++done;
  });
  stop = true;
  writer.join();
  EXPECT_EQ(done.load(), 64);
}

}  // namespace
