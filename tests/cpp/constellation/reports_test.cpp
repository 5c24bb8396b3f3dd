// Constellation-wide reports: close approaches and proximity against one and among all
// members, horizon accesses and manoeuvres.
//
// Oracles: the pair searches themselves run pair by pair over the members' ephemerides in
// list order (the constellation reports must give exactly their records, in (i, j) order,
// whatever the pair filter drops and however the pool splits the work); closed-form facts
// of the element sets (shells that cannot meet, a target inside the constellation).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "src/bodies/approach_tracks.h"
#include "src/bodies/constellation_ephemerides.h"
#include "src/bodies/constellation_reports.h"
#include "src/bodies/satellite_reports.h"
#include "src/events/close_approach_search.h"
#include "src/events/horizon_access_search.h"
#include "src/events/propagated_proximity.h"
#include "tests/cpp/bodies/support.h"
#include "tests/cpp/constellation/support.h"

namespace {

using const_test::utc;
using orv::Constellation;
using orv::Satellite;
using orv::TimeSpan;

constexpr double kT0 = bodies_test::kIssEpoch;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The ISS and two companions on neighbouring planes (nodes 0.05 and 0.1 deg further
// east): every pair stays within a few tens of km.
Satellite companion() {
  return Satellite(bodies_test::tle("1 90003U 98067C   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
                                    "2 90003  51.6416 247.5627 0006703 130.5360 325.0288 15.72125391563537"));
}

auto record(const orv::CloseApproach& c) {
  return std::make_tuple(c.primary_id, c.secondary_id, c.epoch.days_since_1950, c.distance);
}
auto record(const orv::ProximityEvent& p) {
  return std::make_tuple(p.primary_id, p.secondary_id, p.minimum_distance, p.maximum_distance);
}

// The records of search(i, j) for every i < j of the member ephemeris list, in that order.
template <class Search>
auto pairwise(const std::vector<orv::MemberEphemeris>& list, Search&& search) {
  using Record = decltype(record(*search(list[0], list[0])));
  std::vector<Record> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = i + 1; j < list.size(); ++j)
      if (auto r = search(list[i], list[j])) out.push_back(record(*r));
  return out;
}

TEST(CloseApproachesAmongAll, ThreeMembersInPairOrder) {
  Constellation c;
  for (const Satellite& s : {bodies_test::iss(), bodies_test::mate(), companion()}) c.add(s.id, s);
  auto report = orv::get_ca_report_vs_many(c, utc(kT0), utc(kT0 + 1.0), 1000.0);
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->distance_threshold, 1000.0);
  const auto keys = c.keys();  // member order: the order of the ephemeris list
  ASSERT_EQ(report->close_approaches.size(), 3u);
  const std::pair<int, int> order[] = {{0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(report->close_approaches[k].primary_id, c.get(keys[order[k].first])->id);
    EXPECT_EQ(report->close_approaches[k].secondary_id, c.get(keys[order[k].second])->id);
  }
  // One member or none: nothing.
  Constellation one;
  one.add("iss", bodies_test::iss());
  EXPECT_TRUE(orv::get_ca_report_vs_many(one, utc(kT0), utc(kT0 + 1.0), 1000.0)->close_approaches.empty());
  Constellation none;
  EXPECT_TRUE(orv::get_ca_report_vs_many(none, utc(kT0), utc(kT0 + 1.0), 1000.0)->close_approaches.empty());
}

TEST(CloseApproachesAmongAll, EqualThePairwiseSearches) {
  // A dense shell: many pairs meet at every threshold, so both the filtered-out and the
  // searched pairs are numerous. Then a wider one, whose radius bands part many pairs,
  // over a span that ends with a 3-minute step.
  const_test::Population dense, wide;
  dense.altitude_min = 540.0, dense.altitude_max = 560.0;
  wide.altitude_min = 450.0, wide.altitude_max = 650.0, wide.eccentricity_max = 0.01;
  struct Case {
    const_test::Population population;
    double span_days;
  } cases[] = {{dense, 1.0}, {wide, 1.0 + 3.0 / 1440.0}};
  for (const auto& c0 : cases) {
    const auto satellites = const_test::random_leo(120, 11, c0.population);
    const double t0 = const_test::kStart, t1 = t0 + c0.span_days;
    for (double d : {2.0, 25.0, 300.0}) {
      Constellation c = const_test::constellation_of(satellites);
      auto report = orv::get_ca_report_vs_many(c, utc(t0), utc(t1), d);
      ASSERT_TRUE(report);
      auto list = orv::member_ephemeris_list(c, utc(t0), utc(t1), TimeSpan::from_days(orv::kScreeningStepDays));
      ASSERT_TRUE(list);
      // Every pair searched on the propagators: the filters only leave out pairs that
      // cannot meet.
      const auto expected = pairwise(*list, [&](const orv::MemberEphemeris& a, const orv::MemberEphemeris& b) {
        return *orv::get_close_approach(orv::approach_track(*a.satellite, a.ephemeris),
                                        orv::approach_track(*b.satellite, b.ephemeris), d);
      });
      std::vector<decltype(expected)::value_type> got;
      for (const auto& r : report->close_approaches) got.push_back(record(r));
      EXPECT_EQ(got, expected) << "threshold " << d << ", span " << c0.span_days;
      EXPECT_TRUE(d < 10.0 || !expected.empty()) << "threshold " << d << ", span " << c0.span_days;
    }
  }
}

TEST(CloseApproachesAmongAll, MembersUnderOtherKeysTakePart) {
  const auto satellites = const_test::random_leo(40, 3);
  Constellation by_id = const_test::constellation_of(satellites);
  Constellation by_name;
  for (const auto& s : satellites) by_name.add("member " + s.id, s);
  const auto a = orv::get_ca_report_vs_many(by_id, utc(const_test::kStart), utc(const_test::kStart + 1.0), 200.0);
  const auto b = orv::get_ca_report_vs_many(by_name, utc(const_test::kStart), utc(const_test::kStart + 1.0), 200.0);
  ASSERT_TRUE(a && b);
  ASSERT_FALSE(a->close_approaches.empty());
  // The same pairs (the member order of the two maps may differ, and with it the primary).
  auto pairs = [](const orv::CloseApproachReport& r) {
    std::map<std::pair<std::string, std::string>, double> out;
    for (const auto& ca : r.close_approaches)
      out[{std::min(ca.primary_id, ca.secondary_id), std::max(ca.primary_id, ca.secondary_id)}] = ca.distance;
    return out;
  };
  const auto pa = pairs(*a), pb = pairs(*b);
  ASSERT_EQ(pa.size(), pb.size());
  for (const auto& [k, d] : pa) EXPECT_NEAR(pb.at(k), d, 1e-6);
}

TEST(CloseApproachesAgainstOne, SkipsTheTargetsOwnIdAndLeavesMembersCachesAlone) {
  Satellite target = bodies_test::iss();
  const Satellite mate = bodies_test::mate();
  Constellation c;
  c.add("another key", target);  // the target's id under another key
  c.add("mate", mate);
  c.add("geo", bodies_test::geo());  // its shell cannot meet the target's
  auto report = orv::get_ca_report_vs_one(c, target, utc(kT0), utc(kT0 + 1.0), 100.0);
  ASSERT_TRUE(report);
  ASSERT_EQ(report->close_approaches.size(), 1u);
  EXPECT_EQ(report->close_approaches[0].primary_id, target.id);
  EXPECT_EQ(report->close_approaches[0].secondary_id, mate.id);
  EXPECT_TRUE(target.ephemeris_cache());
  for (const auto& key : c.keys()) EXPECT_FALSE(c.get(key)->ephemeris_cache()) << key;

}

TEST(ProximityAgainstOne, IncludesTheTargetItself) {
  Satellite target = bodies_test::iss();
  const Satellite mate = bodies_test::mate();
  Constellation c;
  c.add("self", target);
  c.add("mate", mate);
  c.add("geo", bodies_test::geo());
  auto report = orv::get_proximity_report_vs_one(c, target, utc(kT0), utc(kT0 + 0.5), 1000.0);
  ASSERT_TRUE(report);
  std::map<std::string, orv::ProximityEvent> by_secondary;
  for (const auto& e : report->events) by_secondary.emplace(e.secondary_id, e);
  ASSERT_EQ(by_secondary.size(), 2u);  // itself and the mate; the GEO is far
  EXPECT_EQ(by_secondary.at(target.id).maximum_distance, 0.0);
  EXPECT_TRUE(by_secondary.count(mate.id));
  for (const auto& key : c.keys()) EXPECT_TRUE(c.get(key)->ephemeris_cache()) << key;  // members' caches written
}

TEST(ProximityAmongAll, EqualsThePairwiseSearches) {
  Constellation c;
  c.add("iss", bodies_test::iss());
  c.add("mate", bodies_test::mate());
  c.add("third", companion());
  c.add("geo", bodies_test::geo());
  auto report = orv::get_proximity_report_vs_many(c, utc(kT0), utc(kT0 + 0.5), 1000.0);
  ASSERT_TRUE(report);
  auto list = orv::member_ephemeris_list(c, utc(kT0), utc(kT0 + 0.5), TimeSpan::from_days(orv::kScreeningStepDays));
  ASSERT_TRUE(list);
  const auto expected = pairwise(*list, [](const orv::MemberEphemeris& a, const orv::MemberEphemeris& b) {
    return *orv::get_propagated_proximity_event(orv::approach_track(*a.satellite, a.ephemeris).track,
                                                orv::approach_track(*b.satellite, b.ephemeris).track, 1000.0);
  });
  std::vector<decltype(expected)::value_type> got;
  for (const auto& e : report->events) got.push_back(record(e));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.size(), 3u);  // the three LEO companions pairwise
}

// The accesses of every member are those of the member alone against the site, in member
// order; no member caches an ephemeris for them.
TEST(HorizonAccesses, EachMembersOwnAccessesInMemberOrder) {
  Constellation c;
  c.add("iss", bodies_test::iss());
  c.add("mate", bodies_test::mate());
  c.add("bare", Satellite());
  const orv::Observatory site(45.0, -75.0, 0.1);
  const TimeSpan min_duration = TimeSpan::from_minutes(4);
  auto report = orv::get_horizon_access_report(c, site, utc(kT0), utc(kT0 + 1.0), 10.0, min_duration);
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->elevation_threshold, 10.0);
  std::vector<std::tuple<std::string, double, double>> expected, got;
  for (const auto& key : c.keys()) {
    const Satellite member = *c.get(key);
    EXPECT_FALSE(member.ephemeris_cache()) << key;
    if (!member.propagator()) continue;
    const auto accesses = orv::get_site_accesses(member, site, utc(kT0), utc(kT0 + 1.0), 10.0, min_duration);
    ASSERT_TRUE(accesses);
    for (const auto& a : *accesses)
      expected.emplace_back(a.satellite_id, a.start.epoch.days_since_1950, a.end.epoch.days_since_1950);
  }
  for (const auto& a : report->accesses)
    got.emplace_back(a.satellite_id, a.start.epoch.days_since_1950, a.end.epoch.days_since_1950);
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(got.empty());
  for (double bad : {0.0, -1.0, kNan})
    EXPECT_FALSE(orv::get_horizon_access_report(c, site, utc(kT0), utc(kT0 + 1.0), 10.0, TimeSpan::from_days(bad)));
}

TEST(Manoeuvres, PairMembersByKey) {
  const Satellite iss = bodies_test::iss();
  Constellation now, later;
  now.add("a", iss);
  now.add("b", bodies_test::mate());
  // The later constellation: "a" on a changed orbit (the companion's elements under a's
  // key), "b" missing, and an extra member that is never visited.
  later.add("a", companion());
  later.add("extra", bodies_test::geo());
  auto report = orv::get_maneuver_events(now, later, utc(kT0), utc(kT0 + 1.0), 1000.0, 0.0);
  ASSERT_TRUE(report);
  ASSERT_EQ(report->maneuvers.size(), 1u);
  EXPECT_EQ(report->maneuvers[0].satellite_id, iss.id);
  EXPECT_EQ(report->velocity_threshold, 0.0);
}

TEST(Reports, RefuseSpansThatCannotMakeAGrid) {
  Constellation c;
  c.add("iss", bodies_test::iss());
  Satellite target = bodies_test::mate();
  const orv::Observatory site(45.0, -75.0, 0.1);
  const double inf = std::numeric_limits<double>::infinity();
  for (double end : {kT0, kNan, inf}) {
    EXPECT_FALSE(orv::get_ca_report_vs_many(c, utc(kT0), utc(end), 10.0)) << end;
    EXPECT_FALSE(orv::get_proximity_report_vs_many(c, utc(kT0), utc(end), 10.0));
    EXPECT_FALSE(orv::get_ca_report_vs_one(c, target, utc(kT0), utc(end), 10.0));
    EXPECT_FALSE(orv::get_horizon_access_report(c, site, utc(kT0), utc(end), 10.0, TimeSpan::from_minutes(1)));
  }
  EXPECT_FALSE(c.get("iss")->ephemeris_cache());
}

TEST(Reports, EndBeforeStartGivesReportsOfTheInstantAtStart) {
  // Every ephemeris holds the single state at start. The members are far apart then
  // (ISS and GEO; the target 4 to 6 km from the ISS, the threshold 1 km), the site near
  // the pole sees neither, and the future constellation is the same: every list is empty.
  Constellation c;
  c.add("iss", bodies_test::iss());
  c.add("geo", bodies_test::geo());
  Constellation later = c;
  Satellite target = bodies_test::mate();
  const orv::Observatory site(85.0, 0.0, 0.0);
  const double start = kT0 + 0.5, end = kT0;
  auto ca_many = orv::get_ca_report_vs_many(c, utc(start), utc(end), 1.0);
  ASSERT_TRUE(ca_many) << ca_many.error();
  EXPECT_TRUE(ca_many->close_approaches.empty());
  EXPECT_EQ(ca_many->start.days_since_1950, start);
  EXPECT_EQ(ca_many->end.days_since_1950, end);
  auto prox_many = orv::get_proximity_report_vs_many(c, utc(start), utc(end), 1.0);
  ASSERT_TRUE(prox_many) << prox_many.error();
  EXPECT_TRUE(prox_many->events.empty());
  auto ca_one = orv::get_ca_report_vs_one(c, target, utc(start), utc(end), 1.0);
  ASSERT_TRUE(ca_one) << ca_one.error();
  EXPECT_TRUE(ca_one->close_approaches.empty());
  auto prox_one = orv::get_proximity_report_vs_one(c, target, utc(start), utc(end), 1.0);
  ASSERT_TRUE(prox_one) << prox_one.error();
  EXPECT_TRUE(prox_one->events.empty());
  auto access = orv::get_horizon_access_report(c, site, utc(start), utc(end), 10.0, TimeSpan::from_minutes(2));
  ASSERT_TRUE(access) << access.error();
  EXPECT_TRUE(access->accesses.empty());
  auto manoeuvres = orv::get_maneuver_events(c, later, utc(start), utc(end), 1.0, 0.0);
  ASSERT_TRUE(manoeuvres) << manoeuvres.error();
  EXPECT_TRUE(manoeuvres->maneuvers.empty());
  // The members now cache the single state at start, as after any build.
  for (const auto& key : c.keys()) {
    const auto cache = c.get(key)->ephemeris_cache();
    ASSERT_TRUE(cache) << key;
    EXPECT_EQ(cache->get_number_of_states(), 1u) << key;
    EXPECT_EQ(cache->get_epoch_range()->first.days_since_1950, start) << key;
  }
}

}  // namespace
