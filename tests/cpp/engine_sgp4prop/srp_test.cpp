// Solar radiation pressure of extended element sets (type 4): no effect at AGOM 0, the
// secular changes against a numerical integration (srp_oracle.h), smoothness in AGOM,
// B-term and time.
#include <gtest/gtest.h>

#include <cmath>

#include "srp_oracle.h"
#include "support.h"

namespace {
using namespace sgp4prop_test;

const MeanSet kLeo{26000.25, 15.0, 0.01, 60.0, 30.0, 60.0, 0.0, 1.0e-4};
const MeanSet kSso{26000.25, 14.6, 0.001, 98.0, 100.0, 250.0, 0.0, 0.0};
const MeanSet kPolar{26000.25, 12.0, 0.1, 90.0, 200.0, 120.0, 0.0, 0.0};
const MeanSet kMeo{26000.25, 2.0, 0.3, 40.0, 30.0, 60.0, 0.0, 0.0};
const MeanSet kGeo{26000.25, 1.0027, 0.001, 5.0, 80.0, 300.0, 48.0, 0.0};
const MeanSet kGeoInclined{26000.25, 1.0027, 0.01, 30.0, 80.0, 300.0, 48.0, 0.0};

TEST(Sgp4PropSrp, Type4WithZeroAgomEqualsType2) {
  for (const MeanSet& m : {kLeo, kMeo, kGeo}) {
    const int64_t k2 = load(type2_set(m)), k4 = load(type4_set(m, 0.0));
    ASSERT_GT(k2, 0);
    ASSERT_GT(k4, 0);
    for (double t : {-1000.0, 0.0, 5000.0, 20000.0}) {
      const Array a = prop_all(k2, t), b = prop_all(k4, t);
      for (int k = 0; k < 64; ++k) EXPECT_EQ(a[k], b[k]) << "t " << t << " position " << k;
    }
    release(k2);
    release(k4);
  }
}

struct SrpCase {
  const char* name;
  MeanSet m;
  double agom;
  int revolutions;
  double tol_e, tol_h;  // relative to the numerical change; tol_h 0: not compared
};

// The change of e is compared everywhere. The change of H is compared where e is large
// against J2's forced eccentricity and the J2-pressure coupling (relative size
// ~J2 (Re/a)^2 / e), which the model leaves out; the tolerances follow that estimate. The
// long cases (20 days GEO, 6 days LEO) exercise the moving Sun, the integration over many
// steps and, in low orbit, the carrying of the change through ~50 deg of J2 precession.
TEST(Sgp4PropSrp, SecularChangesMatchNumericalIntegration) {
  const SrpCase cases[] = {
      {"leo", kLeo, 5.0, 5, 2e-3, 0.0},
      {"sso", kSso, 5.0, 5, 2e-3, 0.0},
      {"polar", kPolar, 5.0, 5, 2e-3, 5e-2},
      {"meo", kMeo, 5.0, 3, 2e-3, 5e-3},
      {"geo", kGeo, 5.0, 2, 2e-3, 0.0},
      {"geo_inclined", kGeoInclined, 0.5, 2, 2e-3, 5e-2},
      {"geo_20_days", kGeo, 1.0, 20, 5e-3, 0.0},
      {"leo_6_days", kLeo, 1.0, 90, 1e-2, 0.0},
  };
  for (const SrpCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeanSet m = c.m;
    m.bstar = 0.0;  // the oracle has no drag
    const int64_t k2 = load(type2_set(m)), k4 = load(type4_set(m, c.agom));
    ASSERT_GT(k2, 0);
    ASSERT_GT(k4, 0);
    const Array start = prop_all(k2, 0.0);
    const SecularChange num =
        numerical_srp_change(start.data() + 15, m.epoch_ds50, c.agom, c.revolutions);
    const SecularChange model =
        model_srp_change(k4, k2, period_seconds(start[15]), c.revolutions);
    EXPECT_LT(dist3(model.de, num.de), c.tol_e * norm3(num.de))
        << "|de| " << norm3(num.de) << " model " << norm3(model.de);
    if (c.tol_h > 0.0) {
      EXPECT_LT(dist3(model.dh, num.dh), c.tol_h * norm3(num.dh))
          << "|dH| " << norm3(num.dh) << " model " << norm3(model.dh);
    }
    release(k2);
    release(k4);
  }
}

// Position at t of a type 4 set with the given B-term factor (B* = bstar) and AGOM.
State state_of(const MeanSet& base, double bstar, double agom, double t_min) {
  MeanSet m = base;
  m.bstar = bstar;
  const int64_t key = load(type4_set(m, agom));
  EXPECT_GT(key, 0) << last_error();
  const State s = state_at(key, t_min);
  release(key);
  return s;
}

// Finite differences of the position in AGOM and in the B-term (the orbit estimator's
// partial derivatives): a small step gives a clearly non-zero first difference and a second
// difference far below it.
TEST(Sgp4PropSrp, PositionIsSmoothInAgomAndBterm) {
  struct Param {
    const char* name;
    MeanSet m;
    bool in_agom;  // false: in B*
    double x0, step;
    double t_min;
  };
  const Param params[] = {
      {"leo agom", kLeo, true, 1.0, 0.01, 3.0 * 1440.0},
      {"geo agom", kGeo, true, 0.05, 0.001, 2.5 * 1440.0},
      {"geo agom from zero", kGeo, true, 0.0, 0.001, 2.5 * 1440.0},
      {"leo bstar", kLeo, false, 1.0e-4, 1.0e-7, 3.0 * 1440.0},
  };
  for (const Param& p : params) {
    SCOPED_TRACE(p.name);
    State s[3];
    for (int j = 0; j < 3; ++j) {
      const double x = p.x0 + j * p.step;
      s[j] = p.in_agom ? state_of(p.m, p.m.bstar, x, p.t_min) : state_of(p.m, x, 0.5, p.t_min);
    }
    double d1[3], d2[3];
    for (int k = 0; k < 3; ++k) {
      d1[k] = s[1].r[k] - s[0].r[k];
      d2[k] = s[2].r[k] - 2.0 * s[1].r[k] + s[0].r[k];
    }
    EXPECT_GT(norm3(d1), 1e-6);
    EXPECT_LT(norm3(d2), 1e-3 * norm3(d1)) << "first difference " << norm3(d1);
  }
}

// The radiation-pressure change is integrated on fixed one-day steps from the epoch; across
// a step boundary it has no jump, and its slope changes only at the level of the
// integration error (~1e-5 relative).
TEST(Sgp4PropSrp, ChangeIsContinuousAcrossIntegrationSteps) {
  for (const MeanSet& m : {kLeo, kGeo}) {
    const int64_t k2 = load(type2_set(m)), k4 = load(type4_set(m, 1.0));
    ASSERT_GT(k2, 0);
    ASSERT_GT(k4, 0);
    for (double boundary : {1440.0, -2880.0}) {
      double off[3][3];
      const double dt = 1e-3;
      for (int j = 0; j < 3; ++j) {
        const double t = boundary + (j - 1) * dt;
        const State a = state_at(k4, t), b = state_at(k2, t);
        for (int k = 0; k < 3; ++k) off[j][k] = a.r[k] - b.r[k];
      }
      double d1[3], d2[3];
      for (int k = 0; k < 3; ++k) {
        d1[k] = off[2][k] - off[0][k];
        d2[k] = off[2][k] - 2.0 * off[1][k] + off[0][k];
      }
      EXPECT_GT(norm3(off[1]), 1e-3) << boundary;  // a visible change
      EXPECT_LT(norm3(d2), 1e-3 * norm3(d1)) << boundary;
    }
    release(k2);
    release(k4);
  }
}

}  // namespace
