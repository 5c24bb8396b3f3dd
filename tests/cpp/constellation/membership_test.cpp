// Constellation membership, stepping, the batch epoch grid, member states and member
// ephemerides.
//
// Oracles: closed-form grids; direct SGP4 states of the members' own element sets (the
// constellation must hand them on unchanged and keyed right); the library's re-epoching
// seen through Satellite::step_to_epoch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "src/bodies/constellation_ephemerides.h"
#include "src/bodies/constellation_states.h"
#include "src/bodies/ephemeris_grid.h"
#include "src/time/step_grid.h"
#include "tests/cpp/bodies/support.h"
#include "tests/cpp/constellation/support.h"

namespace {

using const_test::kStart;
using const_test::utc;
using orv::Constellation;
using orv::Epoch;
using orv::Satellite;
using orv::TimeSpan;
using orv::TimeSystem;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

template <class T>
std::map<std::string, T> as_map(orv::Keyed<T> rows) {
  std::map<std::string, T> out;
  for (auto& [k, v] : rows) out.emplace(k, std::move(v));
  return out;
}

TEST(Membership, KeysAreTheGivenOnes) {
  Constellation c;
  EXPECT_FALSE(c.name);
  EXPECT_EQ(c.count(), 0u);
  Satellite iss = bodies_test::iss();
  c.add("station", iss);
  c.add("geo", bodies_test::geo());
  EXPECT_EQ(c.count(), 2u);
  ASSERT_TRUE(c.get("station"));
  EXPECT_EQ(c.get("station")->id, iss.id);  // found by key, not by id
  EXPECT_FALSE(c.get(iss.id));
  EXPECT_TRUE(c.contains("geo"));

  // A copy comes out: changing it leaves the member as it was.
  Satellite copy = *c.get("station");
  copy.name = "changed";
  EXPECT_FALSE(c.get("station")->name);

  // Adding under a taken key replaces the member.
  c.add("station", bodies_test::mate());
  EXPECT_EQ(c.count(), 2u);
  EXPECT_EQ(c.get("station")->norad_id, 90002);

  c.remove("missing");  // no error
  c.remove("geo");
  EXPECT_EQ(c.keys(), std::vector<std::string>{"station"});
  c.clear();
  EXPECT_EQ(c.count(), 0u);
}

TEST(Membership, StepToEpochKeepsFailedMembersInTheReceiverOnly) {
  Constellation c;
  c.name = "fleet";
  c.add("iss", bodies_test::iss());
  c.add("bare", Satellite());  // no propagator: its step fails
  const Epoch later = utc(bodies_test::kIssEpoch + 0.5);
  Constellation stepped = c.step_to_epoch(later);
  EXPECT_EQ(stepped.name, std::optional<std::string>("fleet"));
  EXPECT_EQ(stepped.keys(), std::vector<std::string>{"iss"});
  EXPECT_EQ(c.count(), 2u);
  // Stepped in both: the elements now carry the new epoch.
  EXPECT_NEAR(stepped.get("iss")->keplerian_state()->epoch.days_since_1950, later.days_since_1950, 1e-8);
  EXPECT_NEAR(c.get("iss")->keplerian_state()->epoch.days_since_1950, later.days_since_1950, 1e-8);
  EXPECT_FALSE(c.get("bare")->keplerian_state());
  // An empty constellation steps to an empty one with its name.
  Constellation empty;
  empty.name = "none";
  EXPECT_EQ(empty.step_to_epoch(later).name, std::optional<std::string>("none"));
}

TEST(BatchEpochGrid, IsStartPlusWholeSteps) {
  const double h = 0.25;
  struct Case {
    double start, end, step;
    TimeSystem end_system;
    std::vector<double> expected;  // day counts
  } cases[] = {
      {100.0, 100.0, h, TimeSystem::UTC, {100.0}},                          // start = end
      {100.0, 99.0, h, TimeSystem::UTC, {100.0}},                           // start after end
      {100.0, 101.0, h, TimeSystem::UTC, {100.0, 100.25, 100.5, 100.75, 101.0}},
      {100.0, 100.6, h, TimeSystem::UTC, {100.0, 100.25, 100.5}},           // no epoch past end
      {100.0, 100.5 + 5e-11, h, TimeSystem::UTC, {100.0, 100.25, 100.5}},   // end just after a step
      {100.0, 100.5 - 5e-11, h, TimeSystem::UTC, {100.0, 100.25, 100.5}},   // a step within 1e-10 after end
      {100.0, 100.5 - 2e-10, h, TimeSystem::UTC, {100.0, 100.25}},
      {100.0, 100.5, h, TimeSystem::TAI, {100.0, 100.25, 100.5}},           // end compared by its day count
  };
  for (const auto& c : cases) {
    auto grid = orv::batch_epoch_grid(utc(c.start), Epoch(c.end, c.end_system), TimeSpan::from_days(c.step));
    ASSERT_TRUE(grid) << grid.error();
    ASSERT_EQ(grid->size(), c.expected.size()) << c.start << " " << c.end;
    for (std::size_t k = 0; k < grid->size(); ++k) {
      EXPECT_DOUBLE_EQ((*grid)[k].days_since_1950, c.expected[k]);
      EXPECT_EQ((*grid)[k].time_system, TimeSystem::UTC);  // start's
    }
  }
  // One day of 10-minute steps from a day count near 27,000: steps added one after the
  // other end 1.2e-10 day past the end and lose it; start + k x step keeps all 145.
  const double t0 = 27089.0, step = TimeSpan::from_minutes(10).in_days();
  auto day = orv::batch_epoch_grid(utc(t0), utc(t0 + 1.0), TimeSpan::from_minutes(10));
  ASSERT_TRUE(day);
  ASSERT_EQ(day->size(), 145u);
  for (std::size_t k = 0; k < day->size(); ++k) EXPECT_EQ((*day)[k].days_since_1950, t0 + k * step) << k;
  EXPECT_NEAR(day->back().days_since_1950, t0 + 1.0, 1e-10);
}

TEST(BatchEpochGrid, RefusesStepsThatCannotAdvance) {
  for (double step : {0.0, -0.25, kNan, 1e-20}) {
    auto grid = orv::batch_epoch_grid(utc(100.0), utc(101.0), TimeSpan::from_days(step));
    ASSERT_FALSE(grid) << step;
    EXPECT_NE(grid.error().find("Batch ephemeris step"), std::string::npos) << grid.error();
  }
}

TEST(BatchEpochGrid, RefusesGridsWithoutABound) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double end : {kNan, inf, -inf}) {
    auto grid = orv::batch_epoch_grid(utc(100.0), utc(end), TimeSpan::from_minutes(1));
    ASSERT_FALSE(grid) << end;
    EXPECT_EQ(grid.error().rfind("Batch ephemeris end must be a finite epoch", 0), 0u) << grid.error();
  }
  EXPECT_FALSE(orv::batch_epoch_grid(utc(inf), utc(100.0), TimeSpan::from_minutes(1)));
  // The bound: the epochs the grid holds, at most orv::kMaxGridEpochs (GridExtent below).
  // (Only grids just past the bound are built: a bound that failed would cost the whole
  // grid.)
  const double step = 0.25, first = 1000.0;
  auto past = orv::batch_epoch_grid(utc(first), utc(first + orv::kMaxGridEpochs * step), TimeSpan::from_days(step));
  ASSERT_FALSE(past);
  EXPECT_NE(past.error().find("would hold more than the 10000000 epochs"), std::string::npos) << past.error();
  EXPECT_TRUE(orv::check_grid_extent(first, first + (orv::kMaxGridEpochs - 1) * step, step, "Batch ephemeris"));
  auto over = orv::check_grid_extent(first, first + orv::kMaxGridEpochs * step, step, "Batch ephemeris");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "Batch ephemeris grid over 2500000 days at a step of 21600 s would hold more than the "
                          "10000000 epochs one grid may hold");
  EXPECT_TRUE(orv::check_grid_extent(first, first - 1e300, step, "Batch ephemeris"));  // last before first: first alone
}

// The limit counts the epochs a grid really holds: ten million pass, one more does not.
// Oracle: the grid's own iteration, counted. Spans in whole seconds at a 1-second step put
// the last stepped point within the tolerance of the end; half a second more leaves it
// before the end, where an ephemeris grid adds the end itself and a batch grid does not.
TEST(GridExtent, CountsTheEpochsTheGridHolds) {
  const double first = const_test::kStart, step = TimeSpan::from_seconds(1.0).in_days();
  const struct {
    double seconds;
    orv::GridEnd end;
    double epochs;
  } cases[] = {
      {0.0, orv::GridEnd::kWithinTolerance, 1.0},
      {2.0, orv::GridEnd::kAtLast, 3.0},
      {2.5, orv::GridEnd::kWithinTolerance, 3.0},
      {2.5, orv::GridEnd::kAtLast, 4.0},
      {9999999.0, orv::GridEnd::kWithinTolerance, 1e7},
      {9999999.0, orv::GridEnd::kAtLast, 1e7},
      {9999999.5, orv::GridEnd::kWithinTolerance, 1e7},
      {9999999.5, orv::GridEnd::kAtLast, 1e7 + 1.0},
      {10000000.0, orv::GridEnd::kWithinTolerance, 1e7 + 1.0},
      {10000000.0, orv::GridEnd::kAtLast, 1e7 + 1.0},
  };
  for (const auto& c : cases) {
    const double last = first + c.seconds / 86400.0;
    const bool at_last = c.end == orv::GridEnd::kAtLast;
    double counted = 1.0;  // first
    auto count = [&](auto) {
      counted += 1.0;
      return true;
    };
    if (at_last)
      orv::for_each_grid_epoch_after_start(utc(first), utc(last), step, count);
    else
      orv::for_each_step_after_first(first, last, step, count);
    EXPECT_EQ(counted, c.epochs) << c.seconds << " s, at last " << at_last;
    EXPECT_EQ(orv::grid_epoch_count(first, last, step, c.end), c.epochs) << c.seconds << " s, at last " << at_last;
    EXPECT_EQ(bool(orv::check_grid_extent(first, last, step, "Grid", c.end)), c.epochs <= orv::kMaxGridEpochs)
        << c.seconds << " s, at last " << at_last;
  }
}

TEST(MemberStates, AreTheMembersOwnPropagatedStatesUnderTheirKeys) {
  Constellation c;
  const Satellite iss = bodies_test::iss(), geo = bodies_test::geo();
  c.add("a", iss);
  c.add("b", geo);
  c.add("bare", Satellite());
  const double t0 = bodies_test::kIssEpoch;
  const std::vector<Epoch> epochs = {utc(t0 + 0.1), utc(t0 + 0.1), utc(t0 + 0.3)};  // a repeat
  auto rows = as_map(orv::get_states_at_epochs(c, epochs));
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& [key, sat] : {std::pair<std::string, const Satellite*>{"a", &iss}, {"b", &geo}}) {
    ASSERT_EQ(rows[key].size(), 3u);
    for (std::size_t k = 0; k < epochs.size(); ++k) {
      const auto direct = sat->propagator()->tle()->get_cartesian_state_at_epoch(epochs[k]);
      ASSERT_TRUE(rows[key][k]);
      EXPECT_EQ(rows[key][k]->position.x, direct->position.x);
      EXPECT_EQ(rows[key][k]->velocity.z, direct->velocity.z);
    }
  }
  ASSERT_EQ(rows["bare"].size(), 3u);
  for (const auto& state : rows["bare"]) EXPECT_FALSE(state);
  // No epochs: an empty list per member.
  for (const auto& [key, row] : orv::get_states_at_epochs(c, {})) EXPECT_TRUE(row.empty()) << key;

  // The batch grid: one state per grid epoch, the same as the list form over that grid.
  auto batch = orv::get_batch_ephemeris(c, utc(t0), utc(t0 + 0.5), TimeSpan::from_days(0.125));
  ASSERT_TRUE(batch);
  auto batch_rows = as_map(std::move(*batch));
  ASSERT_EQ(batch_rows["a"].size(), 5u);
  EXPECT_EQ(batch_rows["a"][4]->position.y,
            iss.propagator()->tle()->get_cartesian_state_at_epoch(utc(t0 + 0.5))->position.y);
  auto one = as_map(orv::get_states_at_epoch(c, utc(t0 + 0.3)));
  EXPECT_EQ(one["b"]->position.x, rows["b"][2]->position.x);
  EXPECT_FALSE(one["bare"]);
}

TEST(MemberPlotData, LeavesOutMembersWithoutOne) {
  Constellation c;
  c.add("station", bodies_test::iss());
  c.add("bare", Satellite());
  const double t0 = bodies_test::kIssEpoch;
  auto plot = orv::get_plot_data(c, utc(t0), utc(t0 + 1.0), TimeSpan::from_days(0.25));
  ASSERT_TRUE(plot) << plot.error();
  ASSERT_EQ(plot->size(), 1u);
  EXPECT_EQ((*plot)[0].first, "station");
  EXPECT_EQ((*plot)[0].second.size(), 5u);
  for (double step : {0.0, -1.0, kNan})
    EXPECT_FALSE(orv::get_plot_data(c, utc(t0), utc(t0 + 1.0), TimeSpan::from_days(step))) << step;
  EXPECT_FALSE(orv::get_plot_data(c, utc(t0), utc(std::numeric_limits<double>::infinity()), TimeSpan::from_days(1)));
  // end before start: the member with a state at start has an empty plot.
  auto reversed = orv::get_plot_data(c, utc(t0 + 1.0), utc(t0), TimeSpan::from_days(0.25));
  ASSERT_TRUE(reversed) << reversed.error();
  ASSERT_EQ(reversed->size(), 1u);
  EXPECT_EQ((*reversed)[0].first, "station");
  EXPECT_EQ((*reversed)[0].second.size(), 0u);
}

TEST(MemberEphemerides, EveryMemberHasAnEntryAndTheCacheIsTheOneReturned) {
  Constellation c;
  c.add("station", bodies_test::iss());
  c.add("bare", Satellite());
  const double t0 = bodies_test::kIssEpoch;
  auto built = orv::get_ephemeris(c, utc(t0), utc(t0 + 0.5), TimeSpan::from_minutes(10));
  ASSERT_TRUE(built) << built.error();
  auto rows = as_map(std::move(*built));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows["bare"]);
  ASSERT_TRUE(rows["station"]);
  EXPECT_TRUE(rows["station"]->same_body(*c.get("station")->ephemeris_cache()));
  EXPECT_EQ(rows["station"]->get_number_of_states(), 73u);  // 12 h of 10-minute steps

  // The same grid reuses the cache; another grid (a sub-span) is built as asked and cached.
  ASSERT_TRUE(orv::cache_ephemeris(c, utc(t0), utc(t0 + 0.5), TimeSpan::from_minutes(10)));
  EXPECT_TRUE(rows["station"]->same_body(*c.get("station")->ephemeris_cache()));
  ASSERT_TRUE(orv::cache_ephemeris(c, utc(t0 + 0.1), utc(t0 + 0.2), TimeSpan::from_days(1.0)));
  EXPECT_FALSE(rows["station"]->same_body(*c.get("station")->ephemeris_cache()));
  EXPECT_EQ(c.get("station")->ephemeris_cache()->get_number_of_states(), 5u);  // a quarter of the span
  // The list leaves out members without an ephemeris and pairs the others with theirs.
  auto list = orv::member_ephemeris_list(c, utc(t0), utc(t0 + 0.5), TimeSpan::from_minutes(10));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(*(*list)[0].key, "station");

  // A span that is not a whole number of steps ends with a shorter step at its end, so the
  // cache covers it and a report over the same span builds nothing.
  const double t1 = t0 + 0.5 + 3.0 / 1440.0;
  ASSERT_TRUE(orv::cache_ephemeris(c, utc(t0), utc(t1), TimeSpan::from_minutes(10)));
  const orv::Ephemeris cached = *c.get("station")->ephemeris_cache();
  EXPECT_EQ(cached.get_number_of_states(), 74u);
  EXPECT_EQ(cached.get_epoch_range()->second.days_since_1950, t1);
  auto again = orv::member_ephemeris_list(c, utc(t0), utc(t1), TimeSpan::from_minutes(10));
  ASSERT_TRUE(again && again->size() == 1u);
  EXPECT_TRUE((*again)[0].ephemeris.same_body(cached));
}

TEST(MemberEphemerides, RefuseGridsThatCannotAdvance) {
  Constellation c;
  c.add("station", bodies_test::iss());
  const double t0 = bodies_test::kIssEpoch;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double start, end, step_days;
  } cases[] = {
      {t0, t0 + 1.0, 0.0}, {t0, t0 + 1.0, -0.01}, {t0, t0 + 1.0, kNan}, {t0, t0 + 1.0, inf}, {t0, t0, 0.01},
      {t0, inf, 0.01},     {kNan, t0, 0.01},      {t0, -inf, 0.01},
  };
  for (const auto& k : cases) {
    const TimeSpan step = TimeSpan::from_days(k.step_days);
    EXPECT_FALSE(orv::cache_ephemeris(c, utc(k.start), utc(k.end), step)) << k.start << " " << k.end << " " << k.step_days;
    EXPECT_FALSE(orv::get_ephemeris(c, utc(k.start), utc(k.end), step));
    // An empty constellation refuses them alike.
    Constellation empty;
    EXPECT_FALSE(orv::cache_ephemeris(empty, utc(k.start), utc(k.end), step));
  }
  EXPECT_FALSE(c.get("station")->ephemeris_cache());
}

TEST(MemberEphemerides, MembersSharingALibraryKeyAreBuiltWhole) {
  // Copies of one satellite under many keys share its library key; each build reloads the
  // key's SGP4 state, which must not meet a propagation of the same key elsewhere.
  for (int round = 0; round < 5; ++round) {
    Constellation c;
    const Satellite iss = bodies_test::iss();
    for (int k = 0; k < 16; ++k) {
      Satellite copy = iss;
      copy.id = "copy-" + std::to_string(k);  // a fresh cache per copy is forced below
      c.add(copy.id, copy);
    }
    const double t0 = bodies_test::kIssEpoch + round;
    auto built = orv::get_ephemeris(c, utc(t0), utc(t0 + 1.0), TimeSpan::from_minutes(10));
    ASSERT_TRUE(built);
    for (const auto& [key, e] : *built) {
      ASSERT_TRUE(e) << key;
      EXPECT_EQ(e->satellite_id(), key);
    }
  }
}

}  // namespace
