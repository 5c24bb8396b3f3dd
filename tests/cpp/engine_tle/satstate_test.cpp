// SatStateEphCom_OS: relative states in closed form. The primary is set up in its own
// radial / in-track / cross-track axes and turned by a fixed rotation, so every expected
// component is the offset put in by hand and an axis or sign mix-up shows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "fixtures.h"
#include "saalengine/satstate.h"

namespace {

using Vec3 = std::array<double, 3>;
constexpr double kPi = 3.14159265358979323846;

// A fixed, general rotation (Euler 3-1-3: 40, 70, -25 deg) applied to local vectors.
Vec3 rotate(const Vec3& v) {
  const double a = 40 * kPi / 180, b = 70 * kPi / 180, c = -25 * kPi / 180;
  auto rz = [](const Vec3& u, double t) {
    return Vec3{std::cos(t) * u[0] - std::sin(t) * u[1], std::sin(t) * u[0] + std::cos(t) * u[1],
                u[2]};
  };
  auto rx = [](const Vec3& u, double t) {
    return Vec3{u[0], std::cos(t) * u[1] - std::sin(t) * u[2],
                std::sin(t) * u[1] + std::cos(t) * u[2]};
  };
  return rz(rx(rz(v, c), b), a);
}

// A state given in the primary's local axes (x radial, y in-track, z cross-track), turned.
std::array<double, 6> state(const Vec3& r_local, const Vec3& v_local) {
  const Vec3 r = rotate(r_local), v = rotate(v_local);
  return {r[0], r[1], r[2], v[0], v[1], v[2]};
}

struct Result {
  int status;
  std::array<double, 100> x;
};

Result relative(const std::array<double, 6>& pri, const std::array<double, 6>& sec) {
  Result res;
  res.x.fill(-7.0);
  res.status = SatStateEphCom_OS(pri.data(), sec.data(), 27000.5, 1, res.x.data());
  return res;
}

constexpr double kR = 7000.0, kV = 7.546;  // km, km/s: a circular low orbit

TEST(SatState, ClosedFormOffsets) {
  const auto pri = state({kR, 0, 0}, {0, kV, 0});
  struct Case {
    const char* what;
    Vec3 dr, dv;         // offsets in the primary's R, I, C axes
    double height;       // |r2| - |r1|
  };
  const double d = 1.0;
  const Case cases[] = {
      {"1 km radially above", {d, 0, 0}, {0, 0, 0}, d},
      {"1 km ahead in track", {0, d, 0}, {0, 0, 0}, std::sqrt(kR * kR + 1) - kR},
      {"1 km cross track", {0, 0, d}, {0, 0, 0}, std::sqrt(kR * kR + 1) - kR},
      {"1 km behind and below", {-d, -d, 0}, {0, 0, 0}, std::hypot(kR - 1, 1.0) - kR},
      {"1 m/s radial velocity", {0, 0, 0}, {0.001, 0, 0}, 0.0},
      {"1 m/s along track", {0, 0, 0}, {0, 0.001, 0}, 0.0},
      {"2 m/s out of plane", {0, 0, 0}, {0, 0, -0.002}, 0.0},
  };
  for (const Case& c : cases) {
    const auto sec = state({kR + c.dr[0], c.dr[1], c.dr[2]},
                           {c.dv[0], kV + c.dv[1], c.dv[2]});
    const Result res = relative(pri, sec);
    ASSERT_EQ(res.status, 0) << c.what;
    const auto& x = res.x;
    EXPECT_NEAR(x[0], std::hypot(c.dr[0], c.dr[1], c.dr[2]), 1e-9) << c.what;
    EXPECT_EQ(x[1], 0.0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(x[2 + k], c.dr[k], 1e-9) << c.what << " position component " << k;
      EXPECT_NEAR(x[6 + k], c.dv[k], 1e-12) << c.what << " velocity component " << k;
    }
    EXPECT_NEAR(x[5], std::hypot(c.dv[0], c.dv[1], c.dv[2]), 1e-12) << c.what;
    EXPECT_NEAR(x[10], c.height, 1e-9) << c.what;
    for (int i = 12; i < 100; ++i) ASSERT_EQ(x[i], 0.0) << c.what << " position " << i;
  }
}

// The in-track axis is C x R, not the velocity direction, when the primary climbs.
TEST(SatState, InTrackAxisIsNotTheVelocity) {
  const Vec3 v_local{1.0, kV, 0};  // radial velocity component
  const auto pri = state({kR, 0, 0}, v_local);
  const double vn = std::hypot(v_local[0], v_local[1]);
  const auto sec = state({kR + v_local[0] / vn, v_local[1] / vn, 0}, v_local);  // 1 km along v
  const Result res = relative(pri, sec);
  ASSERT_EQ(res.status, 0);
  EXPECT_NEAR(res.x[2], 1.0 / vn, 1e-9);
  EXPECT_NEAR(res.x[3], kV / vn, 1e-9);
  EXPECT_NEAR(res.x[4], 0.0, 1e-9);
}

// Beta: the angle between the orbit normals, also given at position 11.
TEST(SatState, AngleBetweenOrbitPlanes) {
  const auto pri = state({kR, 0, 0}, {0, kV, 0});
  struct Case {
    const char* what;
    std::array<double, 6> sec;
    double beta;
  };
  const double t = 28.5 * kPi / 180;
  const Case cases[] = {
      {"same plane, elsewhere", state({0, kR + 30, 0}, {-kV, 0, 0}), 0.0},
      {"opposite planes (retrograde)", state({kR, 0, 0}, {0, -kV, 0}), 180.0},
      {"inclined by 28.5 deg", state({kR, 0, 0}, {0, kV * std::cos(t), kV * std::sin(t)}), 28.5},
      {"polar to it", state({kR, 0, 0}, {0, 0, kV}), 90.0},
      {"secondary moving radially (no orbit plane)", state({kR, 0, 0}, {1.0, 0, 0}), 0.0},
      {"secondary at rest (no orbit plane)", state({kR, 3, 0}, {0, 0, 0}), 0.0},
  };
  for (const Case& c : cases) {
    const Result res = relative(pri, c.sec);
    ASSERT_EQ(res.status, 0) << c.what;
    EXPECT_NEAR(res.x[9], c.beta, 1e-10) << c.what;
    EXPECT_NEAR(res.x[11], c.beta, 1e-10) << c.what;
  }
}

TEST(SatState, DegeneratePrimaryFails) {
  const auto sec = state({kR, 1, 0}, {0, kV, 0});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::array<double, 6> pri;
    const char* expect;
  };
  const Case cases[] = {
      {"zero position", {0, 0, 0, 0, kV, 0}, "zero vector"},
      {"velocity along the position", state({kR, 0, 0}, {3.0, 0, 0}), "parallel"},
      {"zero velocity", state({kR, 0, 0}, {0, 0, 0}), "parallel"},
      {"NaN component", {kR, 0, nan, 0, kV, 0}, "not finite"},
  };
  for (const Case& c : cases) {
    const Result res = relative(c.pri, sec);
    EXPECT_NE(res.status, 0) << c.what;
    const std::string e = tle_test::last_error();
    EXPECT_NE(e.find("SatStateEphCom_OS"), std::string::npos) << e;
    EXPECT_NE(e.find(c.expect), std::string::npos) << c.what << ": " << e;
    for (double v : res.x) ASSERT_EQ(v, 0.0) << c.what;
  }
}

}  // namespace
