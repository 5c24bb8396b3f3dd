/*
 * Maps Keplerian elements to and from the library's array order and delegates mean motion and
 * mean-element conversion to the library.
 */
#include "src/elements/keplerian_elements.h"

#include "saal/src/astro.h"
#include "src/elements/equinoctial_elements.h"

namespace orv {

std::array<double, 6> KeplerianElements::to_library_array() const {
  return {semi_major_axis, eccentricity, inclination, mean_anomaly, raan, argument_of_perigee};
}

KeplerianElements KeplerianElements::from_library_array(const std::array<double, 6>& lib) {
  // The library holds mean anomaly at index 3, ahead of raan and argument of perigee. Indices 4,
  // 5, 3 restore the constructor's order.
  return KeplerianElements(lib[0], lib[1], lib[2], lib[4], lib[5], lib[3]);
}

double KeplerianElements::get_mean_motion(KeplerianType type) const {
  double n = saal::astro::sma_to_mean_motion(semi_major_axis);
  // The Kozai correction is applied only for MeanKozaiGP; every other type keeps the mean motion
  // derived from the semi-major axis.
  if (type == KeplerianType::MeanKozaiGP) n = saal::astro::brouwer_to_kozai(eccentricity, inclination, n);
  return n;
}

KeplerianElements KeplerianElements::to_mean() const {
  return from_library_array(saal::astro::osculating_to_mean(to_library_array()));
}

EquinoctialElements KeplerianElements::to_equinoctial() const { return EquinoctialElements::from_keplerian(*this); }

}  // namespace orv
