// The store-to-propagator path against python3-sgp4 (sgp4_states.txt, make_fixture.py) and
// against the SGP4 core called directly.
#include <gtest/gtest.h>

#include <cmath>

#include "core/sgp4_model.h"
#include "support.h"

namespace {
using namespace sgp4prop_test;

TEST(Sgp4PropOracle, StatesMatchPythonSgp4) {
  const auto cases = read_fixture();
  ASSERT_FALSE(cases.empty()) << "sgp4_states.txt not found";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ElementSet set = read_lines(c.line1, c.line2);
    const int64_t key = load(set);
    ASSERT_GT(key, 0) << last_error();
    const double epoch = set.xa[1];
    for (const auto& ref : c.states) {
      SCOPED_TRACE(ref.t);
      // Minutes since epoch: exactly the reference's time.
      const State s = state_at(key, ref.t);
      EXPECT_LT(dist3(s.r, ref.r), 1e-6);
      EXPECT_LT(dist3(s.v, ref.v), 1e-9);
      // Days since 1950: the sum epoch + t / 1440 rounds the time by up to half an ulp of the
      // day count; the reference is moved by that rounding (first order, v dt).
      const double ds50 = epoch + ref.t / 1440.0;
      const double dt_sec = ((ds50 - epoch) * 1440.0 - ref.t) * 60.0;
      double r[3], v[3];
      ASSERT_EQ(Sgp4PropDs50UtcPosVel(key, ds50, r, v), 0) << last_error();
      const double r_ref[3] = {ref.r[0] + ref.v[0] * dt_sec, ref.r[1] + ref.v[1] * dt_sec,
                               ref.r[2] + ref.v[2] * dt_sec};
      EXPECT_LT(dist3(r, r_ref), 1e-6);
      EXPECT_LT(dist3(v, ref.v), 1e-9);
    }
    release(key);
  }
}

// The library hands the stored elements to the core unchanged: bit-identical states.
TEST(Sgp4PropOracle, StatesEqualTheCoreCalledDirectly) {
  for (const auto& c : read_fixture()) {
    SCOPED_TRACE(c.name);
    const ElementSet set = read_lines(c.line1, c.line2);
    const int64_t key = load(set);
    ASSERT_GT(key, 0) << last_error();
    const auto& xa = set.xa;
    const saalengine::sgp4::Elements el{xa[1],  xa[25], false, xa[22], xa[20],
                                        xa[21], xa[23], xa[24], xa[4]};
    saalengine::sgp4::Propagator p;
    ASSERT_EQ(saalengine::sgp4::Propagator::init(el, &p), 0);
    for (double t : {-700.0, 0.0, 123.456, 5000.0}) {
      double r[3], v[3];
      ASSERT_EQ(p.propagate(t, r, v, nullptr), 0);
      const State s = state_at(key, t);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.r[k], r[k]);
        EXPECT_EQ(s.v[k], v[k]);
      }
    }
    release(key);
  }
}

// A type 0 set and the type 2 set with its Kozai mean motion converted to Brouwer
// (KozaiToBrouwer) describe the same orbit.
TEST(Sgp4PropOracle, KozaiAndBrouwerSetsOfOneOrbitAgree) {
  for (const auto& c : read_fixture()) {
    SCOPED_TRACE(c.name);
    const ElementSet kozai = read_lines(c.line1, c.line2);
    ElementSet brouwer = kozai;
    brouwer.xa[5] = 2;
    brouwer.xa[25] = KozaiToBrouwer(kozai.xa[22], kozai.xa[20], kozai.xa[25]);
    EXPECT_NE(brouwer.xa[25], kozai.xa[25]);
    const int64_t k0 = load(kozai), k2 = load(brouwer);
    ASSERT_GT(k0, 0);
    ASSERT_GT(k2, 0);
    for (double t : {-1440.0, 0.0, 360.0, 2880.0, 10080.0}) {
      const State a = state_at(k0, t), b = state_at(k2, t);
      EXPECT_LT(dist3(a.r, b.r), 1e-8) << t;
      EXPECT_LT(dist3(a.v, b.v), 1e-11) << t;
    }
    release(k0);
    release(k2);
  }
}

}  // namespace
