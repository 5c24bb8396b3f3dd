// Satellite reports: close approach, manoeuvre and proximity between two satellites, and
// horizon accesses from observatories.
//
// Oracles: direct SGP4 states (independent TLE objects of the same
// lines) sampled finely for separations; the elevation of a satellite above a site from
// ERFA's site position and the ellipsoid normal (closed form).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "src/bodies/satellite_reports.h"
#include "tests/cpp/bodies/support.h"

namespace {

using namespace bodies_test;
using orv::Epoch;
using orv::Observatory;
using orv::Satellite;
using orv::TimeSpan;

TEST(CloseApproach, FarShellsAndPairsWithoutElementsGiveNone) {
  // LEO and GEO: both ephemerides are built (mean apsides alone cannot rule a pair out)
  // and the search finds nothing under the threshold.
  Satellite a = iss(), b = geo();
  auto ca = orv::get_close_approach(a, b, utc(kIssEpoch), utc(kIssEpoch + 1.0), 10.0);
  ASSERT_TRUE(ca);
  EXPECT_FALSE(*ca);
  // Without elements on one side: none, and nothing is built.
  Satellite c = iss(), bare;
  auto none = orv::get_close_approach(c, bare, utc(kIssEpoch), utc(kIssEpoch + 1.0), 1e9);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_FALSE(c.ephemeris_cache());
}

// Separation of two element sets every `step_s` seconds over [t0, t1]: (min, max) and the
// day count of the minimum.
struct Sampled {
  double min, max, t_min;
};
Sampled sample_separation(const orv::TLE& a, const orv::TLE& b, double t0, double t1, double step_s) {
  Sampled s{1e300, -1.0, t0};
  for (double t = t0; t <= t1 + 1e-12; t += step_s / 86400.0) {
    const double d = a.get_cartesian_state_at_epoch(utc(t))->position.distance(
        b.get_cartesian_state_at_epoch(utc(t))->position);
    if (d < s.min) s.min = d, s.t_min = t;
    s.max = std::max(s.max, d);
  }
  return s;
}

TEST(CloseApproach, NeighboursMeetWhereDirectPropagationSaysSo) {
  Satellite a = iss(), b = mate();
  const double t0 = kIssEpoch, t1 = kIssEpoch + 0.25;
  auto ca = orv::get_close_approach(a, b, utc(t0), utc(t1), 100.0);
  ASSERT_TRUE(ca && *ca);
  const auto& c = **ca;
  EXPECT_EQ(c.primary_id, a.id);
  EXPECT_EQ(c.secondary_id, b.id);
  const auto ta = tle(kIss1, kIss2), tb = tle(kMate1, kMate2);
  const Sampled s = sample_separation(ta, tb, t0, t1, 5.0);
  // The reported distance is the separation at the reported epoch (to the accuracy of
  // 10-minute interpolation, a few metres), and no sampled separation is smaller.
  const double direct = ta.get_cartesian_state_at_epoch(c.epoch)->position.distance(
      tb.get_cartesian_state_at_epoch(c.epoch)->position);
  EXPECT_NEAR(c.distance, direct, 0.01);
  EXPECT_LE(c.distance, s.min + 0.01);
  // A minimum of the direct separation (successive orbits give nearly equal minima, so its
  // place is not compared with the sampled one).
  for (double dt : {-20.0, 20.0}) {
    const orv::Epoch near(c.epoch.days_since_1950 + dt / 86400.0, c.epoch.time_system);
    EXPECT_GT(ta.get_cartesian_state_at_epoch(near)->position.distance(tb.get_cartesian_state_at_epoch(near)->position),
              direct);
  }
  EXPECT_GT(c.distance, 0.0);
  // Both caches now cover the span at the 10-minute screening step.
  ASSERT_TRUE(a.ephemeris_cache() && b.ephemeris_cache());
  EXPECT_NEAR(*a.ephemeris_cache()->get_grid().step, 600.0, 1e-6);
  EXPECT_EQ(b.ephemeris_cache()->satellite_id(), b.id);
}

// A cache over the window is reused, whatever its step and span, and left as it is; the
// answer is that of satellites caching nothing.
TEST(CloseApproach, ReusesACacheAndAnswersAsWithout) {
  const double t0 = kIssEpoch, t1 = kIssEpoch + 0.25;
  Satellite fresh_a = iss(), fresh_b = mate();
  auto want = orv::get_close_approach(fresh_a, fresh_b, utc(t0), utc(t1), 100.0);
  ASSERT_TRUE(want && *want);
  for (double step_minutes : {2.0, 10.0, 45.0}) {
    Satellite a = iss(), b = mate();
    auto cached = a.get_ephemeris(utc(t0 - 0.1), utc(t1 + 0.1), TimeSpan::from_minutes(step_minutes));
    ASSERT_TRUE(cached && *cached);
    auto ca = orv::get_close_approach(a, b, utc(t0), utc(t1), 100.0);
    ASSERT_TRUE(ca && *ca);
    EXPECT_TRUE(a.ephemeris_cache()->same_body(**cached)) << step_minutes;
    EXPECT_EQ((*ca)->epoch.days_since_1950, (*want)->epoch.days_since_1950) << step_minutes;
    EXPECT_EQ((*ca)->distance, (*want)->distance) << step_minutes;
  }
}

TEST(Proximity, ReportIsPresentWithOrWithoutAnEvent) {
  const double t0 = kIssEpoch, t1 = kIssEpoch + 0.25;
  {
    Satellite a = iss(), b = geo();
    auto p = orv::get_proximity_report(a, b, utc(t0), utc(t1), 100.0);
    ASSERT_TRUE(p && *p);
    EXPECT_TRUE((*p)->events.empty());
    EXPECT_EQ((*p)->distance_threshold, 100.0);
    EXPECT_EQ((*p)->start, utc(t0));
  }
  {
    Satellite a = iss(), b = mate();
    auto p = orv::get_proximity_report(a, b, utc(t0), utc(t1), 1000.0);
    ASSERT_TRUE(p && *p);
    ASSERT_EQ((*p)->events.size(), 1u);
    const auto& e = (*p)->events[0];
    EXPECT_EQ(e.primary_id, a.id);
    EXPECT_EQ(e.secondary_id, b.id);
    const Sampled s = sample_separation(tle(kIss1, kIss2), tle(kMate1, kMate2), t0, t1, 5.0);
    EXPECT_NEAR(e.minimum_distance, s.min, 0.05);
    EXPECT_NEAR(e.maximum_distance, s.max, 0.05);
  }
  {
    Satellite a = iss(), bare;
    auto p = orv::get_proximity_report(a, bare, utc(t0), utc(t1), 1000.0);
    ASSERT_TRUE(p);
    EXPECT_FALSE(*p);
  }
}

TEST(Maneuver, RelativeVelocityAtTheCloseApproach) {
  const double t0 = kIssEpoch, t1 = kIssEpoch + 0.25;
  Satellite a = iss(), b = mate();
  auto m = orv::get_maneuver_event(a, b, utc(t0), utc(t1), 100.0, 0.0);
  ASSERT_TRUE(m && *m);
  EXPECT_EQ((*m)->satellite_id, a.id);
  // delta-v magnitude (m/s) equals 1000 |v_b - v_a| of direct propagation at the epoch.
  const auto ta = tle(kIss1, kIss2), tb = tle(kMate1, kMate2);
  const auto va = ta.get_cartesian_state_at_epoch((*m)->epoch)->velocity;
  const auto vb = tb.get_cartesian_state_at_epoch((*m)->epoch)->velocity;
  EXPECT_NEAR((*m)->delta_v.magnitude(), 1000.0 * (vb - va).magnitude(), 1e-2);
  auto none = orv::get_maneuver_event(a, b, utc(t0), utc(t1), 100.0, 1e6);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST(PairReports, SpansThatCannotMakeAGridAreRefused) {
  Satellite a = iss(), b = mate();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(orv::get_close_approach(a, b, utc(kIssEpoch), utc(kIssEpoch), 100.0));
  EXPECT_FALSE(orv::get_proximity_report(a, b, utc(kIssEpoch), utc(inf), 100.0));
  EXPECT_FALSE(orv::get_maneuver_event(a, b, utc(kIssEpoch), utc(std::nan("")), 100.0, 1.0));
  EXPECT_FALSE(a.ephemeris_cache());
}

TEST(PairReports, EndBeforeStartSearchesTheStatesAtStart) {
  // Both ephemerides hold the single state at start: the proximity report is that
  // instant's separation, and no stationary point lies in it.
  const double t0 = kIssEpoch + 0.5, t1 = kIssEpoch;
  const auto sa = tle(kIss1, kIss2).get_cartesian_state_at_epoch(utc(t0));
  const auto sb = tle(kMate1, kMate2).get_cartesian_state_at_epoch(utc(t0));
  ASSERT_TRUE(sa && sb);
  const double d = sa->position.distance(sb->position);
  Satellite a = iss(), b = mate();
  auto prox = orv::get_proximity_report(a, b, utc(t0), utc(t1), 100.0);
  ASSERT_TRUE(prox && *prox) << (prox ? "none" : prox.error());
  EXPECT_EQ((*prox)->start.days_since_1950, t0);
  EXPECT_EQ((*prox)->end.days_since_1950, t1);
  ASSERT_EQ((*prox)->events.size(), 1u);
  const auto& event = (*prox)->events[0];
  EXPECT_EQ(event.start_epoch.days_since_1950, t0);
  EXPECT_EQ(event.end_epoch.days_since_1950, t0);
  EXPECT_NEAR(event.minimum_distance, d, 1e-9);
  EXPECT_NEAR(event.maximum_distance, d, 1e-9);
  auto apart = orv::get_proximity_report(a, b, utc(t0), utc(t1), 0.5 * d);
  ASSERT_TRUE(apart && *apart);
  EXPECT_TRUE((*apart)->events.empty());
  auto ca = orv::get_close_approach(a, b, utc(t0), utc(t1), 100.0);
  ASSERT_TRUE(ca) << ca.error();
  EXPECT_FALSE(*ca);
  auto man = orv::get_maneuver_event(a, b, utc(t0), utc(t1), 100.0, 0.0);
  ASSERT_TRUE(man) << man.error();
  EXPECT_FALSE(*man);
}

// Elevation (deg) of a TEME position above a geodetic site, by closed form.
double elevation(const Observatory& o, const V3& target, double t) {
  const V3 site = site_teme(o.latitude, o.longitude, o.altitude, t);
  // Ellipsoid normal: geodetic latitude, longitude turned by the Greenwich angle.
  const double lon = o.longitude * kRad + gmst(t), lat = o.latitude * kRad;
  const V3 up = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  const V3 d = sub(target, site);
  return std::asin(dot(d, up) / norm(d)) / kRad;
}

std::vector<Observatory> sites() {
  return {Observatory(45.0, -75.0, 0.1),  Observatory(51.5, -0.1, 0.05),  Observatory(-33.9, 18.4, 0.05),
          Observatory(35.7, 139.7, 0.04), Observatory(19.8, -155.5, 4.2), Observatory(-23.0, -67.8, 5.0),
          Observatory(64.8, -147.7, 0.1), Observatory(28.5, -80.6, 0.0),  Observatory(-35.3, 149.1, 0.6),
          Observatory(40.4, -3.7, 0.6),   Observatory(1.3, 103.8, 0.0),   Observatory(55.8, 37.6, 0.15)};
}

TEST(AccessReport, AccessesAreJoinedInObservatoryOrder) {
  Satellite a = iss();
  const double t0 = kIssEpoch, t1 = kIssEpoch + 1.0;
  const auto obs = sites();
  const double min_el = 10.0;
  auto report = orv::get_observatory_access_report(a, obs, utc(t0), utc(t1), min_el, TimeSpan::from_minutes(1));
  ASSERT_TRUE(report && *report);
  const auto& r = **report;
  EXPECT_EQ(r.elevation_threshold, min_el);
  EXPECT_EQ(r.duration_threshold.in_days(), TimeSpan::from_minutes(1).in_days());
  ASSERT_GT(r.accesses.size(), 10u);
  const auto oracle = tle(kIss1, kIss2);
  std::size_t site = 0;
  double last_end = -1e300;
  for (const auto& acc : r.accesses) {
    EXPECT_EQ(acc.satellite_id, a.id);
    while (site < obs.size() && obs[site].id != acc.observatory_id) ++site, last_end = -1e300;
    ASSERT_LT(site, obs.size()) << "accesses out of observatory order";
    EXPECT_GT(acc.start.epoch.days_since_1950, last_end);
    last_end = acc.end.epoch.days_since_1950;
    EXPECT_GE(acc.end.epoch.days_since_1950 - acc.start.epoch.days_since_1950, kMinute);
    for (const auto* h : {&acc.start, &acc.end}) {
      const double t = h->epoch.days_since_1950;
      if (t <= t0 + 1e-9 || t >= t1 - 1e-9) continue;  // open at a span end
      const auto s = oracle.get_cartesian_state_at_epoch(utc(t));
      EXPECT_NEAR(elevation(obs[site], {s->position.x, s->position.y, s->position.z}, t), min_el, 1e-3);
    }
  }
}

TEST(AccessReport, EndBeforeStartSeesTheInstantAtStart) {
  // A site below the satellite at start sees it above any horizon there: one access that
  // opens and closes at start. A site on the far side of the Earth sees nothing.
  const double t0 = kIssEpoch + 0.3;
  const auto s = tle(kIss1, kIss2).get_cartesian_state_at_epoch(utc(t0));
  ASSERT_TRUE(s);
  Observatory below = Observatory::from_cartesian_state(*s);
  below.altitude = 0.0;
  Observatory far(-below.latitude, below.longitude + 180.0, 0.0);
  Satellite a = iss();
  auto r = orv::get_observatory_access_report(a, {below, far}, utc(t0), utc(t0 - 0.2), 10.0,
                                              TimeSpan::from_minutes(1));
  ASSERT_TRUE(r && *r) << (r ? "none" : r.error());
  ASSERT_EQ((*r)->accesses.size(), 1u);
  const auto& access = (*r)->accesses[0];
  EXPECT_EQ(access.observatory_id, below.id);
  EXPECT_EQ(access.start.epoch.days_since_1950, t0);
  EXPECT_EQ(access.end.epoch.days_since_1950, t0);
  EXPECT_GT(access.start.elements.elevation, 89.0);
}

TEST(AccessReport, EmptyListAndRefusedDurations) {
  Satellite a = iss();
  auto empty = orv::get_observatory_access_report(a, {}, utc(kIssEpoch), utc(kIssEpoch + 0.1), 0.0,
                                                  TimeSpan::from_minutes(1));
  ASSERT_TRUE(empty && *empty);
  EXPECT_TRUE((*empty)->accesses.empty());
  for (double minutes : {0.0, -1.0, std::nan("")}) {
    Satellite b = iss();
    auto r = orv::get_observatory_access_report(b, {Observatory(0, 0, 0)}, utc(kIssEpoch), utc(kIssEpoch + 0.1), 0.0,
                                                TimeSpan::from_minutes(minutes));
    ASSERT_FALSE(r) << minutes;
    EXPECT_EQ(r.error().rfind("Access report minimum duration must be a positive number of days", 0), 0u);
    EXPECT_FALSE(b.ephemeris_cache());
  }
  Satellite bare;
  auto none = orv::get_observatory_access_report(bare, {Observatory(0, 0, 0)}, utc(kIssEpoch), utc(kIssEpoch + 0.1),
                                                 0.0, TimeSpan::from_minutes(1));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

}  // namespace
