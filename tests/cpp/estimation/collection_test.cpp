// ObservationCollection: the construction checks, the mean direction and field of view
// (closed-form spherical geometry), the visibility cone with its 1-degree floor, and the
// grouping by epoch and sensor.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "src/estimation/observation_collection/observation_collection.h"
#include "support.h"

namespace {

using orv::CartesianVector;
using orv::Epoch;
using orv::Observation;
using orv::ObservationCollection;
using orv::Sensor;
using orv::TimeSystem;
using orv::TopocentricElements;

constexpr double kEpoch = 27089.5;
const CartesianVector kSite(-2500.0, 4500.0, 3600.0);

Observation make(double ra, double dec, const Sensor& sensor = Sensor(0.01), Epoch epoch = Epoch(kEpoch, TimeSystem::UTC),
                 CartesianVector site = kSite) {
  auto o = Observation::create(sensor, epoch, TopocentricElements(ra, dec), site);
  if (!o) throw std::runtime_error(o.error());
  return std::move(*o);
}

CartesianVector unit(double ra, double dec) { return orv::unit_direction(ra, dec); }

TEST(ObservationCollection, ConstructionChecks) {
  const double x_next = std::nextafter(kSite.x, 0.0);
  const double t_next = std::nextafter(kEpoch, 1e9);  // 3.6e-12 day later
  const struct {
    const char* what;
    std::vector<Observation> obs;
    std::string error;
  } cases[] = {
      {"no observations", {}, "No observations provided"},
      {"last bit of one position component",
       {make(0, 0), make(1, 0, Sensor(0.01), Epoch(kEpoch, TimeSystem::UTC), CartesianVector(x_next, kSite.y, kSite.z))},
       "Observer positions do not match"},
      {"epochs one unit in the last place apart", {make(0, 0), make(1, 0, Sensor(0.01), Epoch(t_next, TimeSystem::UTC))},
       "Observation epochs do not match"},
      {"same count, other time system", {make(0, 0), make(1, 0, Sensor(0.01), Epoch(kEpoch, TimeSystem::TAI))},
       "Observation epochs do not match"},
      {"position checked before epoch",
       {make(0, 0), make(1, 0, Sensor(0.01), Epoch(kEpoch + 1.0, TimeSystem::UTC), CartesianVector(0, 0, 7000))},
       "Observer positions do not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto collection = ObservationCollection::create(c.obs);
    ASSERT_FALSE(collection.ok());
    EXPECT_EQ(collection.error(), c.error);
  }
}

// Closed-form angles (deg) for the field-of-view rows below.
double acos_deg(double c) { return std::acos(c) * est_test::kDeg; }
double cos_deg(double a) { return std::cos(a * est_test::kRad); }
double sin_deg(double a) { return std::sin(a * est_test::kRad); }

TEST(ObservationCollection, MeanDirectionAndFieldOfView) {
  constexpr double margin = orv::kFieldOfViewMargin;
  // Twice the largest, over the observations, of the angle from the raw mean vector and the
  // true angle from the mean direction plus the margin; a single observation spans 0.
  const struct {
    const char* what;
    std::vector<std::pair<double, double>> directions;  // (ra, dec) deg
    double mean_length;
    double field_of_view;  // deg
  } cases[] = {
      {"one observation", {{30.0, 10.0}}, 1.0, 0.0},
      {"the same direction twice: the margin alone", {{30.0, 10.0}, {30.0, 10.0}}, 1.0, 2.0 * margin},
      // Each 1 deg from the mean direction: the margin beyond it (2 deg) exceeds the raw mean
      // angle acos(cos^2(1 deg)) = 1.414 deg.
      {"two directions 2 degrees apart", {{0.0, 0.0}, {2.0, 0.0}}, cos_deg(1.0), 2.0 * (1.0 + margin)},
      {"three around the pole 10 degrees out", {{0.0, 80.0}, {120.0, 80.0}, {240.0, 80.0}}, sin_deg(80.0),
       2.0 * acos_deg(cos_deg(10.0) * cos_deg(10.0))},
      // 0, 0, 10 deg: m = (2 u0 + u10) / 3, so the far direction's raw angle is
      // acos((2 cos 10 + 1) / 3) = 8.2 deg against a true angle of 6.7 deg.
      {"an uneven pair", {{0.0, 0.0}, {0.0, 0.0}, {10.0, 0.0}}, -1.0,
       2.0 * acos_deg((2.0 * cos_deg(10.0) + 1.0) / 3.0)},
      // Past 90 deg from the mean the raw angle falls below the true one: three at ra 0
      // and one at ra 120 put the mean direction at atan2(sin 120, 3 + cos 120) = 19.1 deg,
      // the lone one 100.9 deg out (raw: acos(-0.125) = 97.2 deg).
      {"one direction beyond a right angle from the mean", {{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {120.0, 0.0}}, -1.0,
       2.0 * (120.0 - std::atan2(sin_deg(120.0), 3.0 + cos_deg(120.0)) * est_test::kDeg + margin)},
      {"two opposite directions: no mean direction", {{0.0, 0.0}, {180.0, 0.0}}, 0.0, 2.0 * (90.0 + margin)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Observation> obs;
    CartesianVector sum;
    for (auto [ra, dec] : c.directions) {
      obs.push_back(make(ra, dec));
      sum = sum + unit(ra, dec);
    }
    const double n = static_cast<double>(c.directions.size());
    const CartesianVector mean(sum.x / n, sum.y / n, sum.z / n);
    auto collection = ObservationCollection::create(obs);
    ASSERT_TRUE(collection.ok()) << collection.error();
    const CartesianVector d = collection->sensor_direction();
    EXPECT_NEAR(d.x, mean.x, 1e-15);
    EXPECT_NEAR(d.y, mean.y, 1e-15);
    EXPECT_NEAR(d.z, mean.z, 1e-15);
    if (c.mean_length >= 0) {
      EXPECT_NEAR(d.magnitude(), c.mean_length, 1e-12);
    }
    EXPECT_NEAR(collection->field_of_view(), c.field_of_view, 1e-9);
    EXPECT_EQ(collection->observations().size(), obs.size());
    EXPECT_EQ(collection->epoch(), obs.front().epoch());
    EXPECT_EQ(collection->sensor_position().x, kSite.x);
    EXPECT_EQ(collection->id().size(), 36u);
  }
}

// The point 1000 km from the sensor at `angle` degrees from the direction (ra, dec),
// turned towards the pole of that direction's meridian plane.
CartesianVector at_angle(double ra, double dec, double angle) {
  const CartesianVector u = unit(ra, dec);
  const CartesianVector n = unit(ra, dec + 90.0);  // perpendicular to u
  const double a = angle * est_test::kRad;
  const double s = 1000.0;
  return {kSite.x + s * (std::cos(a) * u.x + std::sin(a) * n.x), kSite.y + s * (std::cos(a) * u.y + std::sin(a) * n.y),
          kSite.z + s * (std::cos(a) * u.z + std::sin(a) * n.z)};
}

TEST(ObservationCollection, VisibilityCone) {
  // A direction whose cosine with itself rounds above 1 in the visibility test.
  auto single = ObservationCollection::create({make(0.0, 19.0)});
  // Two directions 10 deg apart: half field acos(cos^2(5 deg)) = 7.05 deg around their mean.
  auto wide = ObservationCollection::create({make(0.0, 0.0), make(10.0, 0.0)});
  // Three at ra 0 and one at ra 120: the mean direction at ra 19.1 deg, the lone direction
  // 100.9 deg from it.
  auto spread = ObservationCollection::create({make(0.0, 0.0), make(0.0, 0.0), make(0.0, 0.0), make(120.0, 0.0)});
  ASSERT_TRUE(single.ok() && wide.ok() && spread.ok());
  const double half = acos_deg(cos_deg(5.0) * cos_deg(5.0));
  ASSERT_NEAR(wide->field_of_view(), 2.0 * half, 1e-9);
  const double mean_ra = std::atan2(sin_deg(120.0), 3.0 + cos_deg(120.0)) * est_test::kDeg;
  // The point 1000 km out along the equatorial direction ra (where the spread collection's
  // directions lie).
  auto on_equator = [](double ra) {
    const CartesianVector u = unit(ra, 0.0);
    return CartesianVector(kSite.x + 1000.0 * u.x, kSite.y + 1000.0 * u.y, kSite.z + 1000.0 * u.z);
  };
  const struct {
    const char* what;
    const ObservationCollection* collection;
    CartesianVector position;
    bool visible;
  } cases[] = {
      {"exactly on the direction", &*single, at_angle(0.0, 19.0, 0.0), true},
      {"0.9 deg out: the 1 deg floor", &*single, at_angle(0.0, 19.0, 0.9), true},
      {"1.1 deg out", &*single, at_angle(0.0, 19.0, 1.1), false},
      {"behind the sensor", &*single, at_angle(0.0, 19.0, 180.0), false},
      {"at the sensor itself", &*single, kSite, true},
      {"on the mean of two", &*wide, at_angle(5.0, 0.0, 0.0), true},
      {"on the outer observation of two", &*wide, on_equator(10.0), true},
      {"just inside the half field of two", &*wide, at_angle(5.0, 0.0, half - 0.01), true},
      {"just outside the half field of two", &*wide, at_angle(5.0, 0.0, half + 0.01), false},
      {"on the observation beyond a right angle", &*spread, on_equator(120.0), true},
      {"within the margin beyond it", &*spread, on_equator(120.0 + 0.9), true},
      {"past the margin beyond it", &*spread, on_equator(120.0 + 1.1), false},
      {"on the other side, as far out", &*spread, on_equator(mean_ra - (120.0 - mean_ra)), true},
      {"not a number", &*single, CartesianVector(NAN, 0.0, 0.0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.collection->is_position_visible(c.position), c.visible);
  }
}

TEST(ObservationCollection, GroupingByEpochAndSensor) {
  Sensor a(0.01), b(0.01);
  a.id = "A";
  b.id = "B";
  const Epoch t0(kEpoch, TimeSystem::UTC), t1(std::nextafter(kEpoch, 1e9), TimeSystem::UTC), t2(kEpoch + 0.5, TimeSystem::UTC);
  const CartesianVector elsewhere(kSite.x, kSite.y, kSite.z + 1e-9);
  std::vector<Observation> obs = {
      make(1, 0, a, t0), make(2, 0, b, t0), make(3, 0, a, t0), make(4, 0, a, t1),
      make(5, 0, b, t2), make(6, 0, b, t2, elsewhere),  // one sensor at two sites: a collection each
      make(7, 0, a, Epoch(kEpoch, TimeSystem::TAI)),
      make(8, 0, b, t2, elsewhere),
  };
  auto collections = ObservationCollection::get_list(obs);
  std::vector<std::vector<double>> groups;
  for (const auto& c : collections) {
    std::vector<double> ras;
    for (const auto& o : c.observations()) ras.push_back(o.observed_teme_topocentric().right_ascension());
    groups.push_back(ras);
  }
  const std::vector<std::vector<double>> want = {{1, 3}, {2}, {4}, {5}, {6, 8}, {7}};
  EXPECT_EQ(groups, want);
  // Observations keep their ids through the grouping.
  std::set<std::string> ids;
  for (const auto& c : collections)
    for (const auto& o : c.observations()) ids.insert(o.id());
  EXPECT_TRUE(ids.count(obs[0].id()));
  EXPECT_TRUE(ObservationCollection::get_list({}).empty());
}

// Many keys that print alike (epochs a microsecond apart share their millisecond text) and
// positions that differ only in the sign of a zero: every distinct key its own collection,
// in the order of its first observation, each in input order; -0.0 and 0.0 one place.
TEST(ObservationCollection, GroupingManyKeysThatPrintAlike) {
  constexpr int kEpochs = 400, kRounds = 3;
  Sensor a(0.01), b(0.01);
  a.id = "A";
  b.id = "B";
  const CartesianVector plus(0.0, 6400.0, 100.0), minus(-0.0, 6400.0, 100.0);
  std::vector<Observation> obs;
  // Observation i: epoch i % kEpochs (1e-11 day apart), sensor A then B, the rounds
  // repeating every key; its right ascension is i / 1000 deg.
  for (int i = 0; i < 2 * kEpochs * kRounds; ++i) {
    const int e = i % kEpochs, s = (i / kEpochs) % 2;
    const Epoch t(kEpoch + e * 1e-11, TimeSystem::UTC);
    obs.push_back(make(i / 1000.0, 0, s == 0 ? a : b, t, (i / 3) % 2 == 0 ? plus : minus));
  }
  ASSERT_EQ(obs[0].epoch().to_iso(), obs[kEpochs - 1].epoch().to_iso());
  const auto collections = ObservationCollection::get_list(obs);
  ASSERT_EQ(collections.size(), 2u * kEpochs);
  for (int k = 0; k < 2 * kEpochs; ++k) {
    std::vector<double> got, want;
    for (const auto& o : collections[k].observations()) got.push_back(o.observed_teme_topocentric().right_ascension());
    for (int r = 0; r < kRounds; ++r) want.push_back((r * 2 * kEpochs + k) / 1000.0);
    ASSERT_EQ(got, want) << "collection " << k;
  }
}

TEST(ObservationCollection, DebugRecord) {
  est_test::start_capture();
  auto c = ObservationCollection::create({make(0.0, 0.0), make(2.0, 0.0)});
  ASSERT_TRUE(c.ok());
  std::vector<std::string> messages;
  for (const auto& r : est_test::captured())
    if (r.target == "orvantis::estimation::observation_collection") messages.push_back(r.message);
  ASSERT_EQ(messages.size(), 1u);
  const std::string head = "Created ObservationCollection with 2 observations at 2024-03-01T12:00:00.000 in a ";
  const std::string tail = " deg field-of-view";
  ASSERT_EQ(messages[0].rfind(head, 0), 0u) << messages[0];
  ASSERT_EQ(messages[0].substr(messages[0].size() - tail.size()), tail) << messages[0];
  const std::string number = messages[0].substr(head.size(), messages[0].size() - head.size() - tail.size());
  EXPECT_EQ(std::stod(number), c->field_of_view());  // written to round-trip
  EXPECT_NEAR(std::stod(number), 2.0 * (1.0 + orv::kFieldOfViewMargin), 1e-9);
}

}  // namespace
