// Satellite::get_ephemeris: the quarter-span grid, the cache rules (a cache serves exactly
// its grid, and goes with the propagator it was built with) and the requests that cannot
// make a grid.
//
// Oracles: closed-form grid epochs; SGP4 states of an independent TLE object of the same
// lines at the grid epochs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "src/bodies/satellite.h"
#include "src/lib/panic.h"
#include "tests/cpp/bodies/support.h"

namespace {

using namespace bodies_test;
using orv::Ephemeris;
using orv::Epoch;
using orv::Satellite;
using orv::TimeSpan;
using orv::TimeSystem;

Ephemeris build(Satellite& s, double start, double end, const TimeSpan& step) {
  auto e = s.get_ephemeris(utc(start), utc(end), step);
  if (!e) throw std::runtime_error(e.error());
  if (!*e) throw std::runtime_error("no ephemeris");
  return **e;
}

TEST(SatelliteEphemeris, StepIsCappedAtAQuarterOfTheSpanAndTheGridEndsAtTheEnd) {
  struct Case {
    double span_minutes, step_minutes;
    std::size_t states;
    double spacing_minutes;  // of every state but the last, which lies at the end
  } cases[] = {
      {10.0, 1440.0, 5, 2.5},  // a one-day step over ten minutes: quarter span
      {60.0, 10.0, 7, 10.0},   // the step itself
      {60.0, 7.0, 10, 7.0},    // 0, 7, ..., 56 min, then a 4-minute step to the end
      {30.0, 7.5, 5, 7.5},     // step equal to the quarter span
      {1440.0, 10.0, 145, 10.0},  // a whole day of 10-minute steps: 145 states
      {1443.0, 10.0, 146, 10.0},  // three minutes more: a last step of 3 minutes
  };
  for (const auto& c : cases) {
    Satellite s = iss();
    const double t0 = kIssEpoch + 0.25;
    const double t1 = t0 + c.span_minutes * kMinute;
    Ephemeris e = build(s, t0, t1, TimeSpan::from_minutes(c.step_minutes));
    EXPECT_EQ(e.get_number_of_states(), c.states) << c.span_minutes << " " << c.step_minutes;
    auto range = e.get_epoch_range();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first.days_since_1950, t0);
    EXPECT_EQ(range->second.days_since_1950, t1);  // exactly the end
    EXPECT_EQ(e.satellite_id(), s.id);
    EXPECT_EQ(e.norad_id(), 25544);
    // The grid stays uniform (a shorter last step included), so lookups index it directly.
    EXPECT_TRUE(e.get_grid().is_uniform);
    // Every stored state is the SGP4 state of an independent copy of the element set.
    const auto oracle = tle(kIss1, kIss2);
    for (std::size_t k = 0; k < c.states; ++k) {
      const double t = k + 1 == c.states ? t1 : t0 + k * c.spacing_minutes * kMinute;
      auto got = e.get_state_at_epoch(utc(t));  // the stored state, with its own epoch
      ASSERT_TRUE(got);
      EXPECT_NEAR(got->epoch.days_since_1950, t, 1e-10);
      auto want = oracle.get_cartesian_state_at_epoch(got->epoch);
      ASSERT_TRUE(want);
      EXPECT_LT(got->position.distance(want->position), 1e-9) << k;
    }
  }
}

TEST(SatelliteEphemeris, TheCacheServesExactlyItsGrid) {
  Satellite s = iss();
  // 180 minutes: the 10-minute grid ends on the end.
  const double t0 = kIssEpoch + 0.25, t1 = t0 + 0.125;
  struct Case {
    const char* what;
    double start, end, step_minutes;
    bool hit;
    std::size_t states;
  } cases[] = {
      {"the same grid", t0, t1, 10.0, true, 19},
      {"a sub-span at another step", t0 + 1.0 / 24, t0 + 2.0 / 24, 1.0, false, 61},
      {"a sub-span at the same step", t0 + 1.0 / 24, t0 + 2.0 / 24, 10.0, false, 7},
      {"the same span at a coarser step", t0, t1, 30.0, false, 7},
      {"an end within 1e-10 day: the same grid", t0, t1 + 5e-11, 10.0, true, 19},
      {"a longer span", t0, t1 + 1e-6, 10.0, false, 20},
      {"the grid 43 ms later: another grid", t0 + 0.043 / 86400.0, t1 + 0.043 / 86400.0, 10.0, false, 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Ephemeris cached = build(s, t0, t1, TimeSpan::from_minutes(10));  // the first grid cached again
    Ephemeris got = build(s, c.start, c.end, TimeSpan::from_minutes(c.step_minutes));
    EXPECT_EQ(got.same_body(*s.ephemeris_cache()), true);  // what is returned is cached
    EXPECT_EQ(got.get_number_of_states(), c.states);
    const auto range = got.get_epoch_range();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first.days_since_1950, c.start);
    EXPECT_NEAR(range->second.days_since_1950, c.end, 1e-10);
    EXPECT_EQ(got.same_body(cached), c.hit);
  }
}

// A cache holds states of the propagator it was built with: every operation that replaces
// the propagator releases the satellite's share of it (clones keep theirs); what does not
// replace the propagator keeps it.
TEST(SatelliteEphemeris, EveryNewPropagatorReleasesTheCache) {
  const double t0 = kIssEpoch + 0.25, t1 = t0 + 0.125;
  orv::KeplerianState inclined = *iss().keplerian_state();
  inclined.elements.inclination = 97.0;
  orv::KeplerianState osculating = inclined;
  osculating.keplerian_type = orv::KeplerianType::Osculating;
  orv::ForceProperties heavier = iss().force_properties();
  heavier.mass *= 2.0;
  orv::ForceProperties massless = heavier;
  massless.mass = 0.0;
  struct Case {
    const char* what;
    std::function<void(Satellite&)> change;
    bool kept;
  } cases[] = {
      {"new elements", [&](Satellite& s) { ASSERT_TRUE(s.set_keplerian_state(inclined)); }, false},
      {"new force properties", [&](Satellite& s) { ASSERT_TRUE(s.set_force_properties(heavier)); }, false},
      {"force properties refused", [&](Satellite& s) { ASSERT_FALSE(s.set_force_properties(massless)); }, true},
      {"stepped", [&](Satellite& s) { ASSERT_TRUE(s.step_to_epoch(utc(t0))); }, false},
      {"osculating elements refused", [&](Satellite& s) { ASSERT_FALSE(s.set_keplerian_state(osculating)); }, true},
      {"a step refused", [&](Satellite& s) { ASSERT_FALSE(s.step_to_epoch(utc(kIssEpoch + 1e9))); }, true},
      {"a new id", [&](Satellite& s) { s.id = "renamed"; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Satellite s = iss();
    Ephemeris first = build(s, t0, t1, TimeSpan::from_minutes(10));
    const Satellite clone = s;
    c.change(s);
    EXPECT_EQ(static_cast<bool>(s.ephemeris_cache()), c.kept);
    ASSERT_TRUE(clone.ephemeris_cache());
    EXPECT_TRUE(clone.ephemeris_cache()->same_body(first));
    // A new build follows the propagator as it now is.
    Ephemeris again = build(s, t0, t1, TimeSpan::from_minutes(10));
    EXPECT_EQ(again.same_body(first), c.kept);
    const auto direct = s.get_state_at_epoch(utc(t0 + 0.05));
    const auto held = again.get_state_at_epoch(utc(t0 + 0.05));
    ASSERT_TRUE(direct && held);
    EXPECT_LT(direct->position.distance(held->position), 5.0);  // the interpolation error at most
  }
}

TEST(SatelliteEphemeris, RequestsThatCannotMakeAGridAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double start, end, step_days;
    const char* text;  // beginning of the error text
  } cases[] = {
      {"zero step", 0.0, 0.1, 0.0, "Ephemeris step must be a positive number of days"},
      {"negative step", 0.0, 0.1, -0.01, "Ephemeris step must be a positive number of days"},
      {"NaN step", 0.0, 0.1, nan, "Ephemeris step must be a positive number of days"},
      {"infinite step", 0.0, 0.1, inf, "Ephemeris step must be a positive number of days"},
      {"zero span", 0.1, 0.1, 0.01, "Ephemeris span must not be empty"},
      // Spans shorter than the epoch tolerance (1e-10 day) are empty too, either way round.
      {"span of one unit in the last place", 0.0, 4e-12, 0.01, "Ephemeris span must not be empty"},
      {"span of 1e-11 day", 0.0, 1e-11, 0.01, "Ephemeris span must not be empty"},
      {"end 1e-11 day before start", 0.0, -1e-11, 0.01, "Ephemeris span must not be empty"},
      {"NaN end", 0.0, nan, 0.01, "Ephemeris end must be a finite epoch, got nan"},
      {"infinite end", 0.0, inf, 0.01, "Ephemeris end must be a finite epoch, got inf"},
      {"infinite start", -inf, 0.1, 0.01, "Ephemeris start must be a finite epoch, got -inf"},
      {"reversed span to minus infinity", 0.0, -inf, 0.01, "Ephemeris end must be a finite epoch, got -inf"},
      {"step below the day count's resolution", 0.0, 0.1, 1e-20, "Ephemeris grid step"},
  };
  for (const auto& c : cases) {
    Satellite s = iss();
    const double t0 = kIssEpoch + 0.25;
    auto e = s.get_ephemeris(utc(t0 + c.start), utc(t0 + c.end), TimeSpan::from_days(c.step_days));
    ASSERT_FALSE(e) << c.what;
    EXPECT_EQ(e.error().rfind(c.text, 0), 0u) << c.what << ": " << e.error();
    EXPECT_FALSE(s.ephemeris_cache()) << c.what;
  }
}

TEST(SatelliteEphemeris, EndBeforeStartGivesTheSingleStateAtStart) {
  Satellite s = iss();
  const double t0 = kIssEpoch + 0.25;
  auto e = s.get_ephemeris(utc(t0), utc(t0 - 0.5), TimeSpan::from_minutes(10));
  ASSERT_TRUE(e && *e) << (e ? "none" : e.error());
  ASSERT_EQ((*e)->get_number_of_states(), 1u);
  const auto only = (*e)->get_state_at_epoch(utc(t0 - 0.2));
  const auto want = tle(kIss1, kIss2).get_cartesian_state_at_epoch(utc(t0));
  ASSERT_TRUE(only && want);
  EXPECT_EQ(only->epoch.days_since_1950, t0);
  EXPECT_EQ(only->position.x, want->position.x);
  EXPECT_EQ(only->velocity.z, want->velocity.z);
  // It is the new cache, as any build; a request the cache covers returns it.
  ASSERT_TRUE(s.ephemeris_cache() && s.ephemeris_cache()->same_body(**e));
  auto again = s.get_ephemeris(utc(t0), utc(t0 - 1.0), TimeSpan::from_days(1.0));
  ASSERT_TRUE(again && *again);
  EXPECT_TRUE((*again)->same_body(**e));
  // A start the epoch difference cannot convert stays a broken invariant.
  Satellite t = iss();
  EXPECT_THROW((void)t.get_ephemeris(Epoch(t0, TimeSystem::TT), utc(t0 - 0.01), TimeSpan::from_days(1.0)),
               orv::Panic);
}

TEST(SatelliteEphemeris, StartInAnotherTimeSystemIsConvertedForTheSpan) {
  Satellite s = iss();
  const double t0 = kIssEpoch + 0.25;
  // TAI start, UTC end: the span is end - start with start taken to UTC (34 s earlier in
  // 2008, TAI - UTC = 33 s); the grid runs in TAI counts.
  auto e = s.get_ephemeris(Epoch(t0, TimeSystem::TAI), utc(t0 + 0.01), TimeSpan::from_days(1.0));
  ASSERT_TRUE(e && *e);
  const double span = 0.01 + 33.0 / 86400.0;
  auto range = (*e)->get_epoch_range();
  EXPECT_EQ(range->first.time_system, TimeSystem::TAI);
  // The fifth grid point lies past the end's count; the last state is at that count.
  EXPECT_EQ((*e)->get_number_of_states(), 5u);
  EXPECT_EQ(range->second.days_since_1950, t0 + 0.01);
  EXPECT_EQ(range->second.time_system, TimeSystem::TAI);
  auto fourth = (*e)->get_state_at_epoch(Epoch(t0 + 0.75 * span, TimeSystem::TAI));
  ASSERT_TRUE(fourth);
  EXPECT_NEAR(fourth->epoch.days_since_1950 - t0, 0.75 * span, 1e-12);
  // A start the epoch difference cannot convert is a broken invariant.
  Satellite t = iss();
  EXPECT_THROW((void)t.get_ephemeris(Epoch(t0, TimeSystem::TT), utc(t0 + 0.01), TimeSpan::from_days(1.0)),
               orv::Panic);
}

}  // namespace
