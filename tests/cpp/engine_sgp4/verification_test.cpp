// SGP4/SDP4 against the published verification set (Vallado et al. 2006): the element sets
// of SGP4-VER.TLE propagated over their start/stop/step spans must reproduce every state
// printed in tcppver.out, and stop with the published error where the printout stops.
// tcppver.out was produced in the algorithm's "improved" mode (opsmode 'i'; in AFSPC mode
// the low-inclination case 23599 differs from it after 400 min by up to 1 km), so this test
// runs that mode; the AFSPC mode is checked on the same element sets against python3-sgp4
// in oracle_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/sgp4_model.h"
#include "tle_case.h"

namespace {

using saalengine::sgp4::Propagator;
using sgp4test::VerificationCase;

// Printed precision of tcppver.out is 1e-8 km and 1e-9 km/s.
constexpr double kPosTolKm = 1e-6;
constexpr double kVelTolKms = 1e-8;

// Where the printout of a case stops before its stop time, the next propagation fails; the
// codes are those python3-sgp4 (WGS-72, either mode) returns at that time. A NaN time marks
// a failure of the initialisation itself (the case then prints only a stale epoch line).
struct ExpectedFailure {
  const char* satnum;
  double t;
  int code;
};
constexpr ExpectedFailure kFailures[] = {
    {"22312", 494.2028672, saalengine::sgp4::kMeanEccentricity},
    {"28350", 1560.0, saalengine::sgp4::kMeanEccentricity},
    {"28872", 55.0, saalengine::sgp4::kDecayed},
    {"29141", 440.0, saalengine::sgp4::kDecayed},
    {"33333", 25.0, saalengine::sgp4::kSemiLatusRectum},
    {"33334", NAN, saalengine::sgp4::kPerturbedEccentricity},
    {"20413", 1844345.0, saalengine::sgp4::kDecayed},
};

const ExpectedFailure* failure_of(const std::string& satnum) {
  for (const auto& f : kFailures)
    if (satnum.find(f.satnum) != std::string::npos) return &f;
  return nullptr;
}

// The times the verification driver propagates to: epoch, then start..stop by step with the
// last step clamped to stop.
std::vector<double> driver_times(const sgp4test::TleCase& c) {
  std::vector<double> ts{0.0};
  double t = c.start;
  if (std::fabs(t) > 1.0e-8) t -= c.step;
  while (t < c.stop) {
    t += c.step;
    if (t > c.stop) t = c.stop;
    ts.push_back(t);
  }
  return ts;
}

class VerificationSet : public ::testing::Test {
 protected:
  void SetUp() override {
    cases_ = sgp4test::read_verification_set();
    if (cases_.empty())
      GTEST_SKIP() << "python3-sgp4 verification files not readable in "
                   << sgp4test::sgp4_data_dir();
  }
  std::vector<VerificationCase> cases_;
};

TEST_F(VerificationSet, EveryPrintedStateAndEveryFailure) {
  ASSERT_EQ(cases_.size(), 33u) << "unexpected layout of SGP4-VER.TLE / tcppver.out";
  double worst_r = 0.0, worst_v = 0.0;
  std::string worst_r_at, worst_v_at;
  int checked = 0;
  for (const VerificationCase& vc : cases_) {
    SCOPED_TRACE("satellite " + vc.tle.satnum);
    const ExpectedFailure* fail = failure_of(vc.tle.satnum);
    Propagator p;
    const int init = Propagator::init(vc.tle.el, &p, saalengine::sgp4::Mode::kImproved);
    if (fail && std::isnan(fail->t)) {
      EXPECT_EQ(init, fail->code);
      EXPECT_EQ(vc.states.size(), 1u);
      continue;
    }
    ASSERT_EQ(init, 0) << saalengine::sgp4::error_text(init);

    const std::vector<double> times = driver_times(vc.tle);
    ASSERT_LE(vc.states.size(), times.size());
    for (std::size_t k = 0; k < vc.states.size(); ++k) {
      const sgp4test::RefState& ref = vc.states[k];
      ASSERT_NEAR(ref.t, times[k], 1e-6);
      double r[3], v[3];
      ASSERT_EQ(p.propagate(ref.t, r, v, nullptr), 0) << "t = " << ref.t;
      for (int i = 0; i < 3; ++i) {
        const double dr = std::fabs(r[i] - ref.r[i]);
        const double dv = std::fabs(v[i] - ref.v[i]);
        EXPECT_LE(dr, kPosTolKm) << "t = " << ref.t << " axis " << i;
        EXPECT_LE(dv, kVelTolKms) << "t = " << ref.t << " axis " << i;
        if (dr > worst_r) worst_r = dr, worst_r_at = vc.tle.satnum + " t=" + std::to_string(ref.t);
        if (dv > worst_v) worst_v = dv, worst_v_at = vc.tle.satnum + " t=" + std::to_string(ref.t);
      }
      ++checked;
    }
    if (vc.states.size() < times.size()) {
      // The printout stopped early: the next time must fail with the published code.
      const double next = times[vc.states.size()];
      ASSERT_NE(fail, nullptr) << "printout stops at " << vc.states.back().t;
      EXPECT_NEAR(next, fail->t, 1e-6);
      double r[3], v[3];
      EXPECT_EQ(p.propagate(next, r, v, nullptr), fail->code) << "t = " << next;
    }
  }
  std::printf("verification set: %d states, worst |dr| %.3e km (%s), worst |dv| %.3e km/s (%s)\n",
              checked, worst_r, worst_r_at.c_str(), worst_v, worst_v_at.c_str());
}

}  // namespace
