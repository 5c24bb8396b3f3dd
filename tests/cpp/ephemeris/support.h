// Test helpers shared by the ephemeris and events tests: closed-form two-body motion and
// building ephemerides from a trajectory function.
#pragma once

#include <cmath>
#include <functional>
#include <string>

#include "src/elements/cartesian_state.h"
#include "src/elements/ephemeris/ephemeris.h"

namespace ephem_test {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg = kPi / 180.0;
inline constexpr double kMu = 398600.8;  // km^3/s^2 (WGS-72)
inline constexpr double kDay = 86400.0;

// Closed-form two-body (Kepler) motion from classical elements at an epoch.
//   a (km), e, i, raan, argp, m0 (deg) at day count t0; state at day count t in a TEME-like
//   inertial frame. Kepler's equation E - e sin E = M solved by Newton's method.
// Reference: Vallado, "Fundamentals of Astrodynamics and Applications", 4th ed.,
// algorithms 2 (KepEqtnE) and 10 (COE2RV).
struct Kepler {
  double a, e, i, raan, argp, m0, t0;

  double mean_motion() const { return std::sqrt(kMu / (a * a * a)); }  // rad/s

  orv::CartesianState at(double t, orv::TimeSystem system = orv::TimeSystem::UTC) const {
    const double n = mean_motion();
    const double m = std::remainder(m0 * kDeg + n * (t - t0) * kDay, 2.0 * kPi);
    double ea = e < 0.8 ? m : kPi;
    for (int k = 0; k < 50; ++k) {
      const double d = (ea - e * std::sin(ea) - m) / (1.0 - e * std::cos(ea));
      ea -= d;
      if (std::fabs(d) < 1e-15) break;
    }
    const double b = a * std::sqrt(1.0 - e * e);
    const double ce = std::cos(ea), se = std::sin(ea);
    const double rdot = n / (1.0 - e * ce);
    const double px = a * (ce - e), py = b * se;
    const double vx = -a * se * rdot, vy = b * ce * rdot;
    const double co = std::cos(raan * kDeg), so = std::sin(raan * kDeg);
    const double ci = std::cos(i * kDeg), si = std::sin(i * kDeg);
    const double cw = std::cos(argp * kDeg), sw = std::sin(argp * kDeg);
    // Columns of the perifocal-to-inertial rotation R3(-raan) R1(-i) R3(-argp).
    const double p1 = co * cw - so * sw * ci, p2 = so * cw + co * sw * ci, p3 = sw * si;
    const double q1 = -co * sw - so * cw * ci, q2 = -so * sw + co * cw * ci, q3 = cw * si;
    return orv::CartesianState(orv::Epoch(t, system),
                               orv::CartesianVector(p1 * px + q1 * py, p2 * px + q2 * py, p3 * px + q3 * py),
                               orv::CartesianVector(p1 * vx + q1 * vy, p2 * vx + q2 * vy, p3 * vx + q3 * vy),
                               orv::ReferenceFrame::TEME);
  }
};

// Straight, uniform motion r(t) = p + v (t - t0) (km, km/s; t in days, t0 a day count).
// Cubic Hermite interpolation reproduces it exactly.
struct Linear {
  orv::CartesianVector p, v;
  double t0;

  orv::CartesianState at(double t, orv::TimeSystem system = orv::TimeSystem::UTC) const {
    const double u = (t - t0) * kDay;
    return orv::CartesianState(orv::Epoch(t, system),
                               orv::CartesianVector(p.x + v.x * u, p.y + v.y * u, p.z + v.z * u), v,
                               orv::ReferenceFrame::TEME);
  }
};

using Trajectory = std::function<orv::CartesianState(double)>;

// An ephemeris holding f(start + k step) for k = 0 .. while the count lies at or before end
// (step in seconds).
inline orv::Ephemeris build_ephemeris(const std::string& id, const Trajectory& f, double start, double end,
                                      double step_seconds) {
  auto eph = orv::Ephemeris::create(id, std::nullopt, f(start));
  if (!eph) throw std::runtime_error(eph.error());
  const double step = step_seconds / kDay;
  for (int k = 1;; ++k) {
    const double t = start + k * step;
    if (t > end + 1e-10) break;
    auto st = eph->add_state(f(t));
    if (!st) throw std::runtime_error(st.error());
  }
  return *eph;
}

}  // namespace ephem_test
