// The track's visibility in a collection's field of view and the choice of observations by
// proximity window. Angles are placed by construction (a track at a known angle from the
// pointing direction); window ends by day counts chosen around the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "src/bodies/constellation_cross_tags.h"
#include "tests/cpp/cross_tag/support.h"

namespace {

using orv::CartesianVector;

struct VisibilityCase {
  double field_of_view;   // deg
  double angle;           // deg, of the track from the pointing direction
  double direction_length;
  bool visible;
};

TEST(TrackVisibility, LimitIsHalfTheFieldOfViewButAtLeastOneDegree) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const VisibilityCase cases[] = {
      {0.0, 0.9, 1.0, true},  {0.0, 1.1, 1.0, false},   // a single observation: 1 deg floor
      {4.0, 1.9, 1.0, true},  {4.0, 2.1, 1.0, false},   // 4 deg field: 2 deg
      {1.5, 0.9, 1.0, true},  {1.5, 1.1, 1.0, false},   // half of 1.5 is below the floor
      {nan, 0.9, 1.0, true},  {nan, 1.1, 1.0, false},   // NaN field of view: the floor
      {30.0, 14.9, 1.0, true}, {30.0, 15.1, 1.0, false},
      {4.0, 1.9, 0.3, true},  {4.0, 2.1, 0.3, false},   // a mean direction shorter than 1
      {0.0, 179.0, 1.0, false},
  };
  const CartesianVector sensor(-1500.0, 4200.0, 4000.0);
  for (const VisibilityCase& c : cases) {
    const double a = c.angle / xtag_test::kDeg;
    // Pointing along +x rotated by 30 deg about z; the track 1000 km away at `angle` in the
    // plane spanned by the pointing and z.
    const CartesianVector axis(std::cos(0.5236), std::sin(0.5236), 0.0);
    const CartesianVector d(c.direction_length * axis.x, c.direction_length * axis.y, 0.0);
    const CartesianVector track(sensor.x + 1000.0 * std::cos(a) * axis.x, sensor.y + 1000.0 * std::cos(a) * axis.y,
                                sensor.z + 1000.0 * std::sin(a));
    EXPECT_EQ(orv::track_in_field_of_view(track, sensor, d, c.field_of_view), c.visible)
        << "fov " << c.field_of_view << " angle " << c.angle << " |d| " << c.direction_length;
  }
}

TEST(TrackVisibility, DegenerateGeometry) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CartesianVector sensor(6000.0, 0.0, 0.0), d(0.0, 1.0, 0.0), zero;
  // Track at the sensor, or no pointing direction: angle 0.
  EXPECT_TRUE(orv::track_in_field_of_view(sensor, sensor, d, 0.0));
  EXPECT_TRUE(orv::track_in_field_of_view(CartesianVector(0.0, 0.0, 7000.0), sensor, zero, 0.0));
  // A track position that is not a number is never visible.
  EXPECT_FALSE(orv::track_in_field_of_view(CartesianVector(nan, 0.0, 0.0), sensor, d, 360.0));
  // A track on the pointing direction whose cosine rounds to just above 1 is visible (and
  // one opposite it, whose cosine rounds below -1, is not).
  const CartesianVector v(0.08282494558699316, 0.8782983255570211, -0.23759152462357513);
  const CartesianVector minus_v(-v.x, -v.y, -v.z);
  ASSERT_GT(((v.x * v.x + v.y * v.y) + v.z * v.z) / (std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z) *
                                                     std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z)),
            1.0);
  EXPECT_TRUE(orv::track_in_field_of_view(v, zero, v, 0.0));
  EXPECT_FALSE(orv::track_in_field_of_view(minus_v, zero, v, 0.0));
  EXPECT_TRUE(orv::track_in_field_of_view(minus_v, zero, v, 360.0));
}

orv::Observation observation_at(double day_count, orv::TimeSystem system = orv::TimeSystem::UTC) {
  auto o = orv::Observation::create(orv::Sensor(0.01), orv::Epoch(day_count, system),
                                    orv::TopocentricElements(10.0, 20.0), CartesianVector(6378.135, 0.0, 0.0));
  if (!o) throw std::runtime_error(o.error());
  return *o;
}

orv::ProximityEvent event(const std::string& candidate, double first, double last) {
  orv::ProximityEvent e;
  e.primary_id = "uct";
  e.secondary_id = candidate;
  e.start_epoch = xtag_test::utc(first);
  e.end_epoch = xtag_test::utc(last);
  return e;
}

TEST(ProximityWindows, BothEndsWithTheEpochTolerance) {
  const double s = 21448.5, e = 21449.0;
  // Another candidate's wider window must not count.
  const std::vector<orv::ProximityEvent> events = {event("other", s - 1.0, e + 1.0), event("sat-a", s, e)};
  const struct {
    double t;
    bool taken;
  } cases[] = {
      {s - 1e-9, false}, {s - 0.5e-10, true}, {s, true},         {s + 0.25, true},
      {e, true},         {e + 0.5e-10, true}, {e + 1e-9, false}, {e + 1.0, false},
  };
  for (const auto& c : cases) {
    const orv::Observation o = observation_at(c.t);
    const auto taken = orv::observations_in_windows(events, "sat-a", std::span<const orv::Observation>(&o, 1));
    EXPECT_EQ(taken.size(), c.taken ? 1u : 0u) << "t - start = " << c.t - s;
  }
}

TEST(ProximityWindows, EventMajorOrderRepeatsAndRawDayCounts) {
  const std::vector<orv::ProximityEvent> events = {event("sat-a", 100.0, 100.5), event("sat-b", 100.0, 101.0),
                                                   event("sat-a", 100.4, 101.0)};
  std::vector<orv::Observation> given = {observation_at(100.45), observation_at(100.1), observation_at(100.7),
                                         observation_at(100.2, orv::TimeSystem::TAI)};
  for (std::size_t i = 0; i < given.size(); ++i) given[i].set_id("obs-" + std::to_string(i));
  const auto taken = orv::observations_in_windows(events, "sat-a", given);
  // First window: obs-0, obs-1 and obs-3 (its TAI day count is compared as stored); second
  // window: obs-0 again and obs-2.
  std::vector<std::string> ids;
  for (const auto& o : taken) ids.push_back(o.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"obs-0", "obs-1", "obs-3", "obs-0", "obs-2"}));
  EXPECT_TRUE(orv::observations_in_windows(events, "sat-c", given).empty());
}

}  // namespace
