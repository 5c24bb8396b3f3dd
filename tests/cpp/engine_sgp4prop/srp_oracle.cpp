/*
 * Computes the numerical side of the radiation-pressure check: two Runge-Kutta runs of two-body
 * plus J2 motion from one state, one with the Sun-driven acceleration and one without. The runs'
 * eccentricity and angular-momentum vectors are differenced, then averaged over the first and over
 * the last of revolutions + 1 revolutions. SunTable must cover every time rk4_step asks for, so
 * numerical_srp_change sizes it from its step count. model_srp_change reads the same change from
 * two loaded keys at the window centres.
 */
#include "srp_oracle.h"

#include <cmath>
#include <vector>

namespace sgp4prop_test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu = 398600.8, kRe = 6378.135, kJ2 = 0.001082616;
constexpr double kAuKm = 149597870.7, kPsun = 4.56e-6;

struct Vec6 {
  double x[6];
};

// Hourly Sun table from JplCompSunMoonPos.
class SunTable {
 public:
  SunTable(double epoch_ds50, double span_s) : epoch_(epoch_ds50) {
    // Two extra rows: at the last allowed time, at() reads row floor(span/3600) + 1, which is row
    // n - 1.
    const int n = static_cast<int>(span_s / 3600.0) + 2;
    for (int i = 0; i < n; ++i) {
      std::array<double, 3> s{}, m{};
      JplCompSunMoonPos(epoch_ds50 + i / 24.0, s.data(), m.data());
      sun_.push_back(s);
    }
  }
  void at(double t_s, double out[3]) const {
    const double x = t_s / 3600.0;
    // Valid only for 0 <= t_s <= the span given to the constructor.
    const int i = static_cast<int>(x);
    const double w = x - i;
    for (int k = 0; k < 3; ++k) out[k] = (1.0 - w) * sun_[i][k] + w * sun_[i + 1][k];
  }

 private:
  double epoch_;
  std::vector<std::array<double, 3>> sun_;
};

void srp_force(const SunTable& sun, double agom, double t_s, double f[3]) {
  double s[3];
  sun.at(t_s, s);
  const double rs = norm3(s);
  // P (N/m^2) times agom (m^2/kg) gives m/s^2, and 1e-3 makes it km/s^2. The final division by rs
  // makes s a unit vector, and the minus sign points the force away from the Sun.
  const double k = -kPsun * 1e-3 * agom * (kAuKm / rs) * (kAuKm / rs) / rs;
  for (int i = 0; i < 3; ++i) f[i] = k * s[i];
}

Vec6 deriv(const Vec6& s, const double f[3]) {
  const double* r = s.x;
  const double r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2], rn = std::sqrt(r2);
  const double g = -kMu / (r2 * rn);
  // In the J2 term the z component uses 3 instead of 1 because the oblateness potential depends on
  // z.
  const double j = -1.5 * kJ2 * kMu * kRe * kRe / (r2 * r2 * rn), z2 = 5.0 * r[2] * r[2] / r2;
  Vec6 d;
  for (int k = 0; k < 3; ++k) d.x[k] = s.x[3 + k];
  d.x[3] = g * r[0] + j * r[0] * (1.0 - z2) + f[0];
  d.x[4] = g * r[1] + j * r[1] * (1.0 - z2) + f[1];
  d.x[5] = g * r[2] + j * r[2] * (3.0 - z2) + f[2];
  return d;
}

Vec6 axpy(const Vec6& a, double c, const Vec6& b) {
  Vec6 o;
  for (int k = 0; k < 6; ++k) o.x[k] = a.x[k] + c * b.x[k];
  return o;
}

// One step of length h from t; force(t, f) gives the acceleration.
template <class Force>
Vec6 rk4_step(const Vec6& s, double t, double h, Force&& force) {
  double f0[3], fm[3], f1[3];
  force(t, f0);
  // The midpoint force serves both k2 and k3, so each step evaluates the Sun three times.
  force(t + 0.5 * h, fm);
  force(t + h, f1);
  const Vec6 k1 = deriv(s, f0), k2 = deriv(axpy(s, 0.5 * h, k1), fm),
             k3 = deriv(axpy(s, 0.5 * h, k2), fm), k4 = deriv(axpy(s, h, k3), f1);
  Vec6 o;
  for (int k = 0; k < 6; ++k)
    o.x[k] = s.x[k] + h / 6.0 * (k1.x[k] + 2.0 * k2.x[k] + 2.0 * k3.x[k] + k4.x[k]);
  return o;
}

void state_vectors(const Vec6& s, double e[3], double h[3]) {
  const double* r = s.x;
  const double* v = s.x + 3;
  const double rn = norm3(r), v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  // Eccentricity vector e = ((v^2 - mu/r) r - (r.v) v) / mu; below, h = r x v.
  for (int k = 0; k < 3; ++k) e[k] = ((v2 - kMu / rn) * r[k] - rv * v[k]) / kMu;
  h[0] = r[1] * v[2] - r[2] * v[1];
  h[1] = r[2] * v[0] - r[0] * v[2];
  h[2] = r[0] * v[1] - r[1] * v[0];
}

}  // namespace

double period_seconds(double a_km) { return 2.0 * kPi * std::sqrt(a_km * a_km * a_km / kMu); }

SecularChange numerical_srp_change(const double kep[6], double epoch_ds50, double agom,
                                   int revolutions) {
  const double period = period_seconds(kep[0]);
  const int per_rev = 2000;
  const double h = period / per_rev;
  // The last force time is ((revolutions + 1) * 2000 + 1) h = (revolutions + 1) T + h, which this
  // span covers exactly.
  const SunTable sun(epoch_ds50, (revolutions + 1) * period + h);
  auto with_force = [&](double t, double f[3]) { srp_force(sun, agom, t, f); };
  auto no_force = [](double, double f[3]) { f[0] = f[1] = f[2] = 0.0; };
  Vec6 with, without;
  KepToPosVel(kep, with.x, with.x + 3);
  without = with;
  double avg0[6] = {0}, avg1[6] = {0};
  // Sample i is the state at t = i h, taken before stepping. For example, with revolutions 5 avg0
  // sums i = 0..2000 and avg1 sums i = 10000..12000.
  for (int i = 0; i <= (revolutions + 1) * per_rev; ++i) {
    // Multiples of per_rev are window ends and get half weight, so each window's weights add up to
    // one period's average.
    const double weight = (i % per_rev == 0 ? 0.5 : 1.0) / per_rev;  // trapezoidal
    double e1[3], h1[3], e0[3], h0[3];
    state_vectors(with, e1, h1);
    state_vectors(without, e0, h0);
    // Subtracting the run without the force cancels the two-body and J2 motion both runs share.
    const double d[6] = {e1[0] - e0[0], e1[1] - e0[1], e1[2] - e0[2],
                         h1[0] - h0[0], h1[1] - h0[1], h1[2] - h0[2]};
    for (int k = 0; k < 6; ++k) {
      if (i <= per_rev) avg0[k] += weight * d[k];
      if (i >= revolutions * per_rev) avg1[k] += weight * d[k];
    }
    with = rk4_step(with, i * h, h, with_force);
    without = rk4_step(without, i * h, h, no_force);
  }
  SecularChange c;
  for (int k = 0; k < 3; ++k) {
    c.de[k] = avg1[k] - avg0[k];
    c.dh[k] = avg1[3 + k] - avg0[3 + k];
  }
  return c;
}

SecularChange model_srp_change(int64_t key4, int64_t key2, double period_s, int revolutions) {
  auto change_at = [&](double t_s, double de[3], double dh[3]) {
    // prop_all takes minutes, hence the division by 60; the elements from index 15 feed
    // kep_vectors.
    const Array p4 = prop_all(key4, t_s / 60.0), p2 = prop_all(key2, t_s / 60.0);
    double e4[3], h4[3], e2[3], h2[3];
    kep_vectors(p4.data() + 15, e4, h4);
    kep_vectors(p2.data() + 15, e2, h2);
    for (int k = 0; k < 3; ++k) {
      // Type 4 minus type 2 leaves only the pressure part of the model.
      de[k] = e4[k] - e2[k];
      dh[k] = h4[k] - h2[k];
    }
  };
  double de0[3], dh0[3], de1[3], dh1[3];
  change_at(0.5 * period_s, de0, dh0);
  change_at((revolutions + 0.5) * period_s, de1, dh1);
  SecularChange c;
  for (int k = 0; k < 3; ++k) {
    c.de[k] = de1[k] - de0[k];
    c.dh[k] = dh1[k] - dh0[k];
  }
  return c;
}

}  // namespace sgp4prop_test
