// EquinoctialElements: a_f, a_g, chi, psi (dimensionless), mean longitude (deg) and mean
// motion (rev/day), in the libraries' order, which the system keeps (the orbit estimator
// perturbs them in this order).
#pragma once

#include <array>

namespace orv {

struct KeplerianElements;

struct EquinoctialElements {
  double a_f = 0.0;
  double a_g = 0.0;
  double chi = 0.0;
  double psi = 0.0;
  double mean_longitude = 0.0;
  double mean_motion = 0.0;

  EquinoctialElements() = default;
  EquinoctialElements(double af, double ag, double chi_, double psi_, double l, double n)
      : a_f(af), a_g(ag), chi(chi_), psi(psi_), mean_longitude(l), mean_motion(n) {}

  // The library's conversion of Keplerian elements.
  static EquinoctialElements from_keplerian(const KeplerianElements& elements);
  KeplerianElements to_keplerian() const;

  std::array<double, 6> to_array() const { return {a_f, a_g, chi, psi, mean_longitude, mean_motion}; }
  static EquinoctialElements from_array(const std::array<double, 6>& a) {
    return EquinoctialElements(a[0], a[1], a[2], a[3], a[4], a[5]);
  }
};

}  // namespace orv
