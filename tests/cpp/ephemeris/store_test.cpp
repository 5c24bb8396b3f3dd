// The ephemeris store: creation, insertion order, replacement, grid bookkeeping, refusals,
// lookups at and around stored states, cover tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "saal/src/astro.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "tests/cpp/ephemeris/support.h"

namespace {

using orv::CartesianState;
using orv::CartesianVector;
using orv::Ephemeris;
using orv::Epoch;
using orv::ReferenceFrame;
using orv::TimeSystem;

constexpr double kT0 = 26450.0;  // 2022-06-01 00:00
// One second as a fraction of a day, so 60 * kSec is the day-count offset of a state 60 s after
// kT0.
constexpr double kSec = 1.0 / 86400.0;

// A distinct, recognisable state at day count t: position encodes t.
CartesianState marker(double t, TimeSystem system = TimeSystem::UTC) {
  // s is the offset from kT0 in seconds and goes into position x, so a state at +60 s has x = 7060
  // km; a lookup's result can then be matched to the stored state it came from by comparing every
  // component exactly.
  const double s = (t - kT0) * 86400.0;
  return CartesianState(Epoch(t, system), CartesianVector(7000.0 + s, 1.0, 2.0), CartesianVector(0.0, 7.5, 0.0),
                        ReferenceFrame::TEME);
}

// The first offset creates the store and the rest are added in the given order, so the vector's
// order drives the grid bookkeeping; .at(0) throws on an empty list, and EXPECT rather than ASSERT
// still returns the store after a failed add.
Ephemeris make(const std::vector<double>& offsets_seconds) {
  auto e = Ephemeris::create("SAT", std::nullopt, marker(kT0 + offsets_seconds.at(0) * kSec));
  EXPECT_TRUE(e.ok());
  for (std::size_t k = 1; k < offsets_seconds.size(); ++k) {
    auto st = e->add_state(marker(kT0 + offsets_seconds[k] * kSec));
    EXPECT_TRUE(st.ok()) << st.error();
  }
  return *e;
}

// Exact equality on every field, not a tolerance: a lookup at a stored epoch must give back that
// state bit for bit, its epoch and time system included.
void expect_same_state(const CartesianState& a, const CartesianState& b) {
  EXPECT_EQ(a.epoch.days_since_1950, b.epoch.days_since_1950);
  EXPECT_EQ(a.epoch.time_system, b.epoch.time_system);
  EXPECT_EQ(a.position.x, b.position.x);
  EXPECT_EQ(a.position.y, b.position.y);
  EXPECT_EQ(a.position.z, b.position.z);
  EXPECT_EQ(a.velocity.x, b.velocity.x);
  EXPECT_EQ(a.velocity.y, b.velocity.y);
  EXPECT_EQ(a.velocity.z, b.velocity.z);
  EXPECT_EQ(a.frame, b.frame);
}

TEST(EphemerisCreate, StoresOneTemeStateReturnedForEveryLookup) {
  const CartesianState j2000(Epoch(kT0, TimeSystem::UTC), CartesianVector(-4000.0, 5200.0, 1800.0),
                             CartesianVector(-5.1, -3.2, 4.4), ReferenceFrame::J2000);
  auto e = Ephemeris::create("ISS", std::nullopt, j2000);
  ASSERT_TRUE(e.ok());
  // Created without a number, the store reports 99999 as its NORAD id.
  EXPECT_EQ(e->norad_id(), 99999);
  EXPECT_EQ(e->satellite_id(), "ISS");
  EXPECT_EQ(e->get_number_of_states(), 1u);

  // The stored state is the library's J2000 -> TEME rotation at the epoch's count.
  const auto teme = saal::astro::j2000_to_teme(kT0, j2000.to_array());
  // Requests before, at and after the single epoch, asked in TAI, all return the one stored state
  // with its own UTC epoch rather than the requested one.
  for (double dt : {-3.0, 0.0, 1e-12, 0.25, 40.0}) {
    auto s = e->get_state_at_epoch(Epoch(kT0 + dt, TimeSystem::TAI));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->frame, ReferenceFrame::TEME);
    EXPECT_EQ(s->epoch.days_since_1950, kT0);
    EXPECT_EQ(s->epoch.time_system, TimeSystem::UTC);
    const auto got = s->to_array();
    for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], teme[k]) << k;
  }
  auto range = e->get_epoch_range();
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->first.days_since_1950, kT0);
  EXPECT_EQ(range->second.days_since_1950, kT0);

  auto numbered = Ephemeris::create("ISS", 25544, j2000);
  ASSERT_TRUE(numbered.ok());
  EXPECT_EQ(numbered->norad_id(), 25544);
}

TEST(EphemerisAdd, OutOfOrderStatesAreStoredInEpochOrder) {
  // The offsets arrive out of order and -60 comes before every earlier one; the range and the
  // per-epoch lookups show they are kept in epoch order.
  const std::vector<double> offsets = {300, 0, 120, 60, 240, 180, -60};
  Ephemeris e = make(offsets);
  ASSERT_EQ(e.get_number_of_states(), offsets.size());
  auto range = e.get_epoch_range();
  EXPECT_NEAR((range->first.days_since_1950 - kT0) * 86400.0, -60.0, 1e-6);
  EXPECT_NEAR((range->second.days_since_1950 - kT0) * 86400.0, 300.0, 1e-6);
  // Each stored epoch gives back its own state.
  for (double s : offsets) {
    auto got = e.get_state_at_epoch(Epoch(kT0 + s * kSec, TimeSystem::UTC));
    ASSERT_TRUE(got);
    expect_same_state(*got, marker(kT0 + s * kSec));
  }
  // The step came from the first two states stored (0 and 300 s); the 120 s state broke it.
  const auto g = e.get_grid();
  EXPECT_FALSE(g.is_uniform);
  ASSERT_TRUE(g.step);
  EXPECT_NEAR(*g.step, 300.0, 1e-5);
}

TEST(EphemerisAdd, StateWithinToleranceReplacesTheStoredOne) {
  Ephemeris e = make({0, 60, 120});
  // 5e-11 day is about 4.3 microseconds, close enough to the 60 s state to replace it, so the
  // count stays at 3.
  const double t = kT0 + 60.0 * kSec + 5e-11;
  CartesianState replacement = marker(t);
  replacement.position.y = -99.0;
  ASSERT_TRUE(e.add_state(replacement).ok());
  EXPECT_EQ(e.get_number_of_states(), 3u);
  auto got = e.get_state_at_epoch(Epoch(kT0 + 60.0 * kSec, TimeSystem::UTC));
  ASSERT_TRUE(got);
  expect_same_state(*got, replacement);  // the new epoch too
  // Replacing a state in place leaves the spacing unchanged, so the grid stays uniform.
  EXPECT_TRUE(e.get_grid().is_uniform);
}

struct GridCase {
  const char* name;
  std::vector<double> offsets;  // seconds, in the order added
  bool uniform;
  double step;  // s; 0: absent
  bool short_tail = false;
};

class EphemerisGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(EphemerisGrid, SpacingBookkeeping) {
  const GridCase& c = GetParam();
  const auto g = make(c.offsets).get_grid();
  EXPECT_EQ(g.is_uniform, c.uniform);
  // short_tail is compared only for uniform grids; the non-uniform cases leave it at its default.
  if (c.uniform) {
    EXPECT_EQ(g.short_tail, c.short_tail);
  }
  if (c.step == 0.0) {
    EXPECT_FALSE(g.step.has_value());
  } else {
    ASSERT_TRUE(g.step.has_value());
    EXPECT_NEAR(*g.step, c.step, 1e-5);
  }
}

// In these cases, 0 then 120 fixes the step at 120 s before 60 is inserted, and a state 8
// microseconds off the 120 s point still counts as on the grid while 10 microseconds off breaks
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EphemerisGrid,
    ::testing::Values(GridCase{"one_state", {0}, true, 0.0},                    //
                      GridCase{"even_60s", {0, 60, 120}, true, 60.0},            //
                      GridCase{"odd_insert", {0, 60, 120, 30}, false, 60.0},     //
                      GridCase{"never_restored", {0, 60, 120, 30, 180, 240, 300}, false, 60.0},
                      GridCase{"prepended", {120, 60, 0, -60}, true, 60.0},      //
                      GridCase{"step_from_first_two", {0, 120, 60}, false, 120.0},
                      GridCase{"gap", {0, 60, 120, 300}, false, 60.0},           //
                      GridCase{"offset_within_8.64us", {0, 60, 120.000008}, true, 60.0},
                      GridCase{"offset_beyond_8.64us", {0, 60, 120.00001}, false, 60.0},
                      GridCase{"replaced_within_tolerance", {0, 60, 120, 60.000001}, true, 60.0},
                      // The last spacing alone may be shorter (a span that is not a whole
                      // number of steps); anything after it, or a short inner one, breaks the grid.
                      GridCase{"short_tail", {0, 60, 120, 157}, true, 60.0, true},
                      GridCase{"short_tail_within_tolerance_is_whole", {0, 60, 119.999992}, true, 60.0, false},
                      GridCase{"short_tail_then_appended", {0, 60, 120, 157, 217}, false, 60.0},
                      GridCase{"short_tail_then_appended_whole", {0, 60, 90, 150}, false, 60.0},
                      GridCase{"short_tail_kept_by_inner_replacement", {0, 60, 120, 157, 60.000001}, true, 60.0,
                               true},
                      GridCase{"short_tail_replaced_by_whole_step", {0, 60, 119.99999, 119.999997}, true, 60.0, false},
                      GridCase{"short_first_spacing", {60, 97, 0}, false, 37.0},
                      GridCase{"long_tail", {0, 60, 120, 190}, false, 60.0}),
    [](const auto& info) {
      // GoogleTest parameter names may hold only letters, digits and underscores, so the '.' in
      // names such as offset_within_8.64us becomes '_'.
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == '.') ch = '_';
      return n;
    });

struct RefusalCase {
  const char* name;
  CartesianState state;
  const char* fragment;  // expected in the error text
};

class EphemerisRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EphemerisRefusal, StoreUnchangedAndStillUsable) {
  const RefusalCase& c = GetParam();
  // A uniform 60 s store, so each refusal can be checked against unchanged count, content and grid
  // flag.
  Ephemeris e = make({0, 60, 120});
  const auto before = e.get_state_at_epoch(Epoch(kT0 + 60.0 * kSec, TimeSystem::UTC));
  auto st = e.add_state(c.state);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().find(c.fragment), std::string::npos) << st.error();
  // Every error text names the satellite id given in make.
  EXPECT_NE(st.error().find("SAT"), std::string::npos) << st.error();

  EXPECT_EQ(e.get_number_of_states(), 3u);
  expect_same_state(*e.get_state_at_epoch(Epoch(kT0 + 60.0 * kSec, TimeSystem::UTC)), *before);
  EXPECT_TRUE(e.get_grid().is_uniform);
  // The store keeps working: a further state goes in and is checked against the grid.
  ASSERT_TRUE(e.add_state(marker(kT0 + 180.0 * kSec)).ok());
  EXPECT_EQ(e.get_number_of_states(), 4u);
  EXPECT_TRUE(e.get_grid().is_uniform);
}

// The replacing_with_tt case shows that a state at an already stored epoch is still refused with
// the conversion message, so replacement also passes through the spacing check.
INSTANTIATE_TEST_SUITE_P(
    Cases, EphemerisRefusal,
    ::testing::Values(
        RefusalCase{"nan_epoch", marker(std::nan("")), "not finite"},
        RefusalCase{"infinite_epoch", marker(HUGE_VAL), "not finite"},
        // Spacing to the later UTC neighbour needs TT -> UTC, which does not exist.
        RefusalCase{"inserted_tt_between_utc", marker(kT0 + 30.0 * kSec, TimeSystem::TT),
                    "Conversion from TT to UTC not implemented"},
        RefusalCase{"replacing_with_tt", marker(kT0 + 60.0 * kSec, TimeSystem::TT),
                    "Conversion from TT to UTC not implemented"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EphemerisCreate, RefusesNonFiniteEpoch) {
  // NaN and both infinities are each refused at creation with "not finite" in the text.
  for (double t : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    auto e = Ephemeris::create("BAD", std::nullopt, marker(t));
    ASSERT_FALSE(e.ok());
    EXPECT_NE(e.error().find("not finite"), std::string::npos) << e.error();
  }
}

TEST(EphemerisAdd, NonUniformStoreComputesNoSpacingSoAnyTimeSystemGoesIn) {
  // The spacings 60 s then 90 s make the grid non-uniform before the TT state arrives.
  Ephemeris e = make({0, 60, 150});
  ASSERT_FALSE(e.get_grid().is_uniform);
  // The same TT insertion between UTC states that is refused on a uniform store goes in here.
  ASSERT_TRUE(e.add_state(marker(kT0 + 30.0 * kSec, TimeSystem::TT)).ok());
  EXPECT_EQ(e.get_number_of_states(), 4u);
}

TEST(EphemerisLookup, StoredStatesAndSpanEnds) {
  // States at 0, 60, 120 s stored in TAI.
  auto e = Ephemeris::create("SAT", std::nullopt, marker(kT0, TimeSystem::TAI));
  ASSERT_TRUE(e->add_state(marker(kT0 + 60 * kSec, TimeSystem::TAI)).ok());
  ASSERT_TRUE(e->add_state(marker(kT0 + 120 * kSec, TimeSystem::TAI)).ok());

  struct Case {
    const char* name;
    double request;  // day count, asked in UTC
    double expected_epoch;
    TimeSystem expected_system;
  };
  // Requests outside the span return the nearest end state, requests within 1e-11 day or 8
  // microseconds of a stored epoch return that stored TAI state, and only true in-between requests
  // come back at the requested UTC epoch.
  const Case cases[] = {
      {"before_first", kT0 - 1.0, kT0, TimeSystem::TAI},
      {"after_last", kT0 + 1.0, kT0 + 120 * kSec, TimeSystem::TAI},
      {"1e-11_day_after_stored", kT0 + 60 * kSec + 1e-11, kT0 + 60 * kSec, TimeSystem::TAI},
      {"1e-11_day_before_stored", kT0 + 60 * kSec - 1e-11, kT0 + 60 * kSec, TimeSystem::TAI},
      {"8us_off_grid_point", kT0 + 60 * kSec + 8e-6 * kSec, kT0 + 60 * kSec, TimeSystem::TAI},
      {"between", kT0 + 90 * kSec, kT0 + 90 * kSec, TimeSystem::UTC},
      {"just_past_first", kT0 + 1e-9, kT0 + 1e-9, TimeSystem::UTC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = e->get_state_at_epoch(Epoch(c.request, TimeSystem::UTC));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->epoch.days_since_1950, c.expected_epoch);
    EXPECT_EQ(s->epoch.time_system, c.expected_system);
    EXPECT_EQ(s->frame, ReferenceFrame::TEME);
  }
  // A NaN request gives no state at all, whereas out-of-span requests fall back to an end state.
  EXPECT_FALSE(e->get_state_at_epoch(Epoch(std::nan(""), TimeSystem::UTC)).has_value());
}

TEST(EphemerisCover, ToleranceAtBothEndsAndTimeSystemIgnored) {
  Ephemeris e = make({0, 60, 120});
  const double first = kT0, last = kT0 + 120 * kSec;
  struct Case {
    double t;
    bool covered;
  };
  // 5e-11 day beyond either end still counts as covered and 2e-10 day does not; the inner loop
  // shows the query's time system plays no part.
  const Case cases[] = {{first - 5e-11, true},  {first - 2e-10, false}, {first, true},
                        {kT0 + 33 * kSec, true}, {last + 5e-11, true},  {last + 2e-10, false}};
  for (const Case& c : cases) {
    for (TimeSystem system : {TimeSystem::UTC, TimeSystem::TAI, TimeSystem::UT1, TimeSystem::TT}) {
      EXPECT_EQ(e.covers_epoch(Epoch(c.t, system)), c.covered) << (c.t - kT0) << " " << static_cast<int>(system);
    }
  }
}

TEST(EphemerisHandle, CopiesShareOneBody) {
  Ephemeris a = make({0, 60});
  // Copying the handle shares the stored body rather than duplicating it: a state added through b
  // shows up in a's count, and same_body is true only for the copy, not for a store built
  // separately.
  Ephemeris b = a;
  ASSERT_TRUE(b.add_state(marker(kT0 + 120 * kSec)).ok());
  EXPECT_EQ(a.get_number_of_states(), 3u);
  EXPECT_TRUE(a.same_body(b));
  EXPECT_FALSE(a.same_body(make({0})));
}

}  // namespace
