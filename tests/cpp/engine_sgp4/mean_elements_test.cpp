// Propagator::mean_elements against propagate: the same mean elements bit for bit and the
// same status (a decay counting as success) over two years on either side of the epoch,
// for orbits whose later terms cannot fail and for orbits where they do: a set decaying
// within the span, and deep-space orbits of eccentricity near 1 whose lunar-solar periodics
// take it past 1 or the semi-latus rectum below zero at some times. The same for the forms
// in radians (propagate_orbit, mean_orbit) and the angles the state hands out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#include "core/sgp4_model.h"

namespace {

using namespace saalengine::sgp4;

constexpr double kDeg = 180.0 / 3.14159265358979323846;

struct Case {
  const char* name;
  Elements el;
  bool fails;  // some times fail
};

const Case kCases[] = {
      {"leo", {26000.5, 15.5, false, 0.0006, 51.64, 120.0, 80.0, 280.0, 3.0e-4}, false},
      {"decaying", {26000.5, 16.2, false, 0.0002, 28.5, 10.0, 20.0, 30.0, 8.0e-4}, true},
      {"deep_e_0.3", {26000.5, 3.8, false, 0.3, 28.5, 40.0, 170.0, 30.0, 1.0e-4}, false},
      {"molniya", {26000.5, 2.006, false, 0.72, 63.4, 250.0, 270.0, 10.0, 1.0e-4}, false},
      {"geo", {26000.5, 1.0027, false, 0.0003, 0.05, 80.0, 300.0, 48.0, 0.0}, false},
      {"retrograde_e_0.9", {26000.5, 1.0, true, 0.9, 179.0, 0.0, 0.0, 0.0, 0.0}, false},
      {"elliptic_drag", {26000.5, 11.0, true, 0.6, 10.0, 0.0, 0.0, 0.0, 1.0e-2}, false},
      {"e_0.99", {26000.5, 2.0, true, 0.99, 63.4, 10.0, 20.0, 30.0, 0.0}, true},
      {"e_0.995", {26000.5, 0.5, true, 0.995, 63.4, 10.0, 20.0, 30.0, 0.0}, true},
};

// Degrees of an angle (rad) less those of `deg`, in (-180, 180].
double off_deg(double rad, double deg) { return std::remainder(rad * kDeg - deg, 360.0); }

TEST(Sgp4MeanElements, EqualPropagatesMeanElementsAndStatus) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Propagator p;
    ASSERT_EQ(Propagator::init(c.el, &p), kOk);
    int failures = 0;
    for (int i = -1000; i <= 1000; ++i) {
      const double t = i * 1051.37;
      double r[3], v[3];
      MeanElements want{}, got{};
      int rc = p.propagate(t, r, v, &want);
      if (rc == kDecayed) rc = kOk;
      failures += rc != kOk;
      ASSERT_EQ(p.mean_elements(t, &got), rc) << "t " << t;
      ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "t " << t;
    }
    EXPECT_EQ(failures > 0, c.fails) << failures;
  }
}

TEST(Sgp4MeanElements, RadianFormsEqualTheDegreeForms) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Propagator p;
    ASSERT_EQ(Propagator::init(c.el, &p), kOk);
    for (int i = -300; i <= 300; ++i) {
      const double t = i * 3504.57;
      double r[3], v[3], r2[3], v2[3];
      MeanElements want{}, mean{};
      MeanOrbit orbit{}, lean{};
      StateAngles a{};
      const int rc = p.propagate(t, r, v, &want);
      ASSERT_EQ(p.propagate_orbit(t, r2, v2, &orbit, &a), rc) << "t " << t;
      ASSERT_EQ(std::memcmp(r, r2, sizeof r), 0) << "t " << t;
      ASSERT_EQ(std::memcmp(v, v2, sizeof v), 0) << "t " << t;
      const int rc_mean = p.mean_elements(t, &mean);
      ASSERT_EQ(p.mean_orbit(t, &lean), rc_mean) << "t " << t;
      // The mean orbit: that of the state, then the unreduced one of the shortcut.
      for (const auto& [o, m, ok] : {std::tuple{orbit, want, rc == kOk || rc == kDecayed},
                                     std::tuple{lean, mean, rc_mean == kOk}}) {
        if (!ok) continue;
        EXPECT_EQ(o.a_km, m.a_km);
        EXPECT_EQ(o.ecc, m.ecc);
        EXPECT_EQ(o.n_rad_min, m.n_rad_min);
        EXPECT_NEAR(o.incl * kDeg, m.incl_deg, 1e-12);
        // Unreduced angles carry the rounding of their size.
        for (const auto& [x, deg] : {std::pair{o.node, m.node_deg}, std::pair{o.argp, m.argp_deg},
                                     std::pair{o.mean_anom, m.mean_anom_deg}})
          EXPECT_NEAR(off_deg(x, deg), 0.0, 1e-9 + 1e-14 * std::fabs(x) * kDeg) << "t " << t;
      }
      if (rc != kOk && rc != kDecayed) continue;
      // Each angle of the state with its own sine and cosine.
      for (const auto& [x, sx, cx] : {std::tuple{a.node, a.sin_node, a.cos_node},
                                      std::tuple{a.argp, a.sin_argp, a.cos_argp},
                                      std::tuple{a.incl, a.sin_incl, a.cos_incl},
                                      std::tuple{a.ecc_lon, a.sin_ecc_lon, a.cos_ecc_lon}}) {
        EXPECT_NEAR(std::sin(x), sx, 1e-15) << "t " << t;
        EXPECT_NEAR(std::cos(x), cx, 1e-15) << "t " << t;
      }
      // Near the Earth the argument of perigee and inclination of the state are the mean
      // ones, and the node differs from the mean one by its short-period term (above the
      // surface).
      if (!p.deep_space() && rc == kOk) {
        EXPECT_NEAR(off_deg(a.argp, want.argp_deg), 0.0, 1e-9);
        EXPECT_NEAR(a.incl * kDeg, want.incl_deg, 1e-12);
        EXPECT_NEAR(off_deg(a.node, want.node_deg), 0.0, 0.5);
      }
    }
  }
}

}  // namespace
