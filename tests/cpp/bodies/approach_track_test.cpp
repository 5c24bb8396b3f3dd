// The track a close-approach report searches: the estimated interpolation error of a
// satellite's ephemeris, within its residual of the error the interpolation really makes
// against the satellite's own propagator, for every orbit class; and the tracks that must
// fall back to their interpolated states.
//
// Oracle: the propagator itself (SGP4 against python3-sgp4 is checked elsewhere), sampled
// densely inside every interval.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/bodies/approach_tracks.h"
#include "src/elements/ephemeris/bezier.h"
#include "src/elements/ephemeris/interpolation.h"
#include "src/propagation/force_properties.h"
#include "tests/cpp/bodies/support.h"

namespace {

using bodies_test::utc;
using orv::Satellite;

constexpr double kEarthRadius = 6378.135;  // km
constexpr double kStart = 27088.0;         // 2024-02-29 00:00 UTC

struct Orbit {
  const char* name;
  double perigee_alt, apogee_alt;  // km
  double inclination, node, perigee, anomaly;  // deg
  double b_star;                   // 1/earth radii
  double age_days;                 // from the element set's epoch to the span's start
  double step_minutes;
  double error_at_least;           // km: the interpolation error the grid really makes
};

Satellite satellite_of(const Orbit& o) {
  const double rp = kEarthRadius + o.perigee_alt, ra = kEarthRadius + o.apogee_alt;
  const orv::KeplerianElements el(0.5 * (rp + ra), (ra - rp) / (ra + rp), o.inclination, o.node, o.perigee,
                                  o.anomaly);
  const orv::KeplerianState state(utc(kStart - o.age_days), el, orv::ReferenceFrame::TEME,
                                  orv::KeplerianType::MeanKozaiGP);
  orv::ForceProperties force;
  force.drag_coefficient = o.b_star * orv::kBStarScale;
  auto tle = orv::TLE::create(o.name, 90000, std::nullopt, orv::Classification::Unclassified, "", state, force);
  if (!tle) throw std::runtime_error(tle.error());
  return Satellite(std::move(*tle));
}

class TrackErrorOfOrbits : public ::testing::TestWithParam<Orbit> {};

TEST_P(TrackErrorOfOrbits, EstimateHoldsTheInterpolationErrorWithinItsResidual) {
  const Orbit& o = GetParam();
  Satellite sat = satellite_of(o);
  const auto built = sat.get_ephemeris(utc(kStart), utc(kStart + 1.0), orv::TimeSpan::from_minutes(o.step_minutes));
  ASSERT_TRUE(built && *built);
  const orv::ApproachTrack track = orv::approach_track(sat, **built);
  ASSERT_TRUE(track.propagated());
  std::vector<orv::CartesianState> states;
  {
    const orv::EphemerisPairReader reader(**built, **built);
    states.assign(reader.first().states.begin(), reader.first().states.end());
  }
  ASSERT_TRUE(track.track.error.fits(states.size()));

  double largest_error = 0.0, largest_left = 0.0, worst_share = 0.0;
  for (std::size_t k = 0; k + 1 < states.size(); ++k) {
    const orv::IntervalError e = track.track.error.interval(states[k], states[k + 1]);
    EXPECT_GE(static_cast<double>(track.track.error.bounds[k]), e.bound());
    const double t0 = states[k].epoch.days_since_1950, t1 = states[k + 1].epoch.days_since_1950;
    for (int i = 1; i < 24; ++i) {
      const double s = i / 24.0, t = t0 + s * (t1 - t0);
      const auto truth = sat.get_state_at_epoch(utc(t));
      ASSERT_TRUE(truth);
      const auto interpolated = orv::hermite_interpolate(states[k], states[k + 1], orv::TimeSystem::UTC, t);
      const orv::Point3 error{truth->position.x - interpolated.position.x, truth->position.y - interpolated.position.y,
                              truth->position.z - interpolated.position.z};
      orv::Bezier<7> left, right;
      orv::split_bezier(e.curve(), s, left, right);
      const double left_out = (error - left.back()).norm();
      largest_error = std::fmax(largest_error, error.norm());
      largest_left = std::fmax(largest_left, left_out);
      worst_share = std::fmax(worst_share, left_out / e.residual);
      EXPECT_LE(error.norm(), e.bound()) << o.name << " interval " << k << " s " << s;
    }
  }
  // The grid really errs; where it errs by kilometres the estimate takes most of it; what
  // is left stays well inside the residual.
  EXPECT_GT(largest_error, o.error_at_least) << o.name;
  if (largest_error > 1.0) {
    EXPECT_LT(largest_left, 0.15 * largest_error) << o.name;
  }
  EXPECT_LT(worst_share, 0.6) << o.name << ": residual too tight";
}

INSTANTIATE_TEST_SUITE_P(
    AllClasses, TrackErrorOfOrbits,
    ::testing::Values(
        // name, perigee/apogee altitude, i, node, perigee, anomaly, B*, age, step, error at least
        Orbit{"leo_400", 400, 410, 51.6, 10, 30, 0, 3e-4, 0.5, 10, 3.0},
        Orbit{"leo_decaying", 240, 260, 51.6, 10, 30, 0, 1e-3, 9.0, 10, 3.0},
        Orbit{"leo_eccentric", 300, 1800, 63.0, 40, 200, 0, 1e-4, 1.0, 10, 3.0},
        Orbit{"gto_200", 200, 35786, 27.0, 0, 180, 0, 1e-3, 1.0, 10, 8.0},
        Orbit{"gto_equatorial", 250, 35786, 0.01, 0, 180, 0, 5e-4, 3.0, 10, 8.0},
        Orbit{"molniya", 450, 39862, 63.4, 0, 270, 0, 1e-4, 2.0, 10, 6.0},
        Orbit{"heo", 1000, 130000, 50.0, 0, 30, 350, 0.0, 0.0, 10, 1.0},
        Orbit{"tundra", 24000, 47571, 63.4, 0, 270, 0, 0.0, 1.0, 10, 0.002},
        Orbit{"geo", 35780, 35792, 0.05, 0, 0, 0, 0.0, 1.0, 10, 0.002},
        Orbit{"gto_5_minutes", 200, 35786, 27.0, 0, 180, 0, 1e-3, 1.0, 5, 0.5},
        Orbit{"gto_15_minutes", 200, 35786, 27.0, 0, 180, 0, 1e-3, 1.0, 15, 30.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApproachTrack, FallsBackToTheInterpolatedStatesWhereThePropagatorNoLongerReproducesThem) {
  Satellite sat = bodies_test::iss();
  const orv::Epoch start = utc(bodies_test::kIssEpoch), end = utc(bodies_test::kIssEpoch + 0.5);
  const auto cached = sat.get_ephemeris(start, end, orv::TimeSpan::from_minutes(10.0));
  ASSERT_TRUE(cached && *cached);
  EXPECT_TRUE(orv::approach_track(sat, **cached).propagated());
  // New elements after the cache was built: the cache stays, the propagator moves on.
  auto elements = *sat.keplerian_state();
  elements.elements.mean_anomaly += 0.01;
  ASSERT_TRUE(sat.set_keplerian_state(elements).ok());
  const orv::ApproachTrack stale = orv::approach_track(sat, **cached);
  EXPECT_FALSE(stale.propagated());
  EXPECT_FALSE(stale.track.error.fits(2));
  // Its band is the interpolated one, as before.
  const auto band = orv::radius_band(**cached);
  EXPECT_EQ(stale.band.lower, band.lower);
  EXPECT_EQ(stale.band.upper, band.upper);
  // No propagator at all.
  Satellite bare;
  EXPECT_FALSE(orv::approach_track(bare, **cached).propagated());
}

}  // namespace
