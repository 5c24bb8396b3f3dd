// SGP4/SDP4 in AFSPC mode against python3-sgp4 (WGS-72, opsmode a) on random element sets of
// seven families and on the published verification element sets (tests/data/sgp4_oracle.txt,
// written by make_oracle.py): states, error codes and mean elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "core/sgp4_constants.h"
#include "core/sgp4_model.h"
#include "tle_case.h"

namespace {

using namespace saalengine::sgp4;
using sgp4test::OracleCase;

constexpr double kPosTolKm = 1e-6;
constexpr double kVelTolKms = 1e-9;

// Difference of two angles in degrees, folded into (-180, 180].
double angle_diff_deg(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

class OracleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cases_ = sgp4test::read_oracle_fixture();
    ASSERT_FALSE(cases_.empty()) << "tests/data/sgp4_oracle.txt not readable";
  }
  std::vector<OracleCase> cases_;
};

TEST_F(OracleFixture, StatesAndErrorCodes) {
  std::map<std::string, std::pair<double, double>> worst;  // family -> (|dr|, |dv|)
  for (const OracleCase& c : cases_) {
    SCOPED_TRACE(c.name);
    Propagator p;
    const int init = Propagator::init(c.tle.el, &p);
    // A radius below the surface at epoch (code 6) does not refuse the element set.
    EXPECT_EQ(init, c.init_code == kDecayed ? kOk : c.init_code) << error_text(init);
    if (init != kOk) continue;
    EXPECT_NEAR(p.brouwer_n_rad_min(), c.no_brouwer, 1e-15 * c.no_brouwer);
    auto& w = worst[c.name.substr(0, c.name.find('_'))];
    for (const auto& s : c.states) {
      double r[3], v[3];
      const int code = p.propagate(s.t, r, v, nullptr);
      ASSERT_EQ(code, s.code) << "t = " << s.t << ": " << error_text(code);
      if (!s.has_state) {
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(r[i] == 0.0 && v[i] == 0.0);
        continue;
      }
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r[i], s.r[i], kPosTolKm) << "t = " << s.t;
        EXPECT_NEAR(v[i], s.v[i], kVelTolKms) << "t = " << s.t;
        w.first = std::max(w.first, std::fabs(r[i] - s.r[i]));
        w.second = std::max(w.second, std::fabs(v[i] - s.v[i]));
      }
    }
  }
  for (const auto& [family, e] : worst)
    std::printf("oracle %-8s worst |dr| %.3e km, |dv| %.3e km/s\n", family.c_str(), e.first,
                e.second);
}

// Near-Earth sets: the mean elements are the reference's singly averaged elements. Deep-space
// sets: ours also carry the lunar-solar periodics, so a and n match exactly and e, i and the
// mean longitude lie within the periodic amplitudes (largest seen: 9e-4 in e, 0.05 deg in i,
// 0.35 deg in the longitude).
TEST_F(OracleFixture, MeanElements) {
  for (const OracleCase& c : cases_) {
    SCOPED_TRACE(c.name);
    Propagator p;
    if (Propagator::init(c.tle.el, &p) != kOk) continue;
    for (const auto& s : c.states) {
      if (!s.has_mean) continue;
      SCOPED_TRACE("t = " + std::to_string(s.t));
      double r[3], v[3];
      MeanElements m{};
      p.propagate(s.t, r, v, &m);
      EXPECT_NEAR(m.a_km, s.am * kEarthRadiusKm, 1e-8 * m.a_km);
      EXPECT_NEAR(m.n_rad_min, s.nm, 1e-12 * s.nm);
      for (double ang : {m.mean_anom_deg, m.node_deg, m.argp_deg}) {
        EXPECT_GE(ang, 0.0);
        EXPECT_LT(ang, 360.0);
      }
      // M + argp + cos(i) node: the longitude that stays well defined for the near-equatorial
      // orbits, prograde and retrograde, whose node and perigee the periodics move far apart.
      const double dl = angle_diff_deg(m.mean_anom_deg, s.mm * kRad2Deg) +
                        angle_diff_deg(m.argp_deg, s.om * kRad2Deg) +
                        std::cos(s.im) * angle_diff_deg(m.node_deg, s.Om * kRad2Deg);
      if (!p.deep_space()) {
        EXPECT_NEAR(m.ecc, s.em, 1e-12);
        EXPECT_NEAR(m.incl_deg, s.im * kRad2Deg, 1e-10);
        EXPECT_NEAR(angle_diff_deg(m.node_deg, s.Om * kRad2Deg), 0.0, 1e-9);
        EXPECT_NEAR(angle_diff_deg(m.argp_deg, s.om * kRad2Deg), 0.0, 1e-9);
        EXPECT_NEAR(angle_diff_deg(m.mean_anom_deg, s.mm * kRad2Deg), 0.0, 1e-9);
      } else {
        EXPECT_NEAR(m.ecc, s.em, 0.003);
        EXPECT_NEAR(m.incl_deg, std::fabs(s.im) * kRad2Deg, 0.2);
        EXPECT_NEAR(angle_diff_deg(dl, 0.0), 0.0, 0.5);
      }
    }
  }
}

// An element set given with its Brouwer mean motion (n_is_brouwer) skips the recovery from
// Kozai: handing in the reference's Brouwer value must reproduce the Kozai set's states.
TEST_F(OracleFixture, BrouwerMeanMotionInputSkipsRecovery) {
  for (const OracleCase& c : cases_) {
    if (c.name.rfind("ver_", 0) == 0 || c.init_code != kOk) continue;
    SCOPED_TRACE(c.name);
    Elements el = c.tle.el;
    el.n_is_brouwer = true;
    el.n_rev_day = c.no_brouwer * kRevPerDayToRadPerMin;
    Propagator p;
    ASSERT_EQ(Propagator::init(el, &p), kOk);
    EXPECT_NEAR(p.brouwer_n_rad_min(), c.no_brouwer, 1e-15 * c.no_brouwer);
    for (const auto& s : c.states) {
      if (!s.has_state || s.code != kOk) continue;
      double r[3], v[3];
      ASSERT_EQ(p.propagate(s.t, r, v, nullptr), kOk) << "t = " << s.t;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], s.r[i], 1e-6) << "t = " << s.t;
    }
  }
}

}  // namespace
