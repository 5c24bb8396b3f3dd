// KeplerianElements: the six classical elements in the system's order (semi-major axis km,
// eccentricity, inclination, right ascension of the ascending node, argument of perigee,
// mean anomaly; angles in degrees). The libraries hold the same six numbers in another
// order (a, e, i, mean anomaly, node, argument of perigee); every exchange with them goes
// through to_library_array / from_library_array.
#pragma once

#include <array>

#include "src/enums/keplerian_type.h"

namespace orv {

struct EquinoctialElements;

struct KeplerianElements {
  double semi_major_axis = 0.0;
  double eccentricity = 0.0;
  double inclination = 0.0;
  double raan = 0.0;
  double argument_of_perigee = 0.0;
  double mean_anomaly = 0.0;

  KeplerianElements() = default;
  KeplerianElements(double a, double e, double i, double node, double argp, double m)
      : semi_major_axis(a), eccentricity(e), inclination(i), raan(node), argument_of_perigee(argp),
        mean_anomaly(m) {}

  // Distances from the Earth's centre (km), not altitudes.
  double apoapsis() const { return semi_major_axis * (1.0 + eccentricity); }
  double periapsis() const { return semi_major_axis * (1.0 - eccentricity); }

  // Mean motion (rev/day) of the semi-major axis; for MeanKozaiGP the Brouwer value is
  // turned back into its Kozai form (a Kozai set holds the axis of its Brouwer motion).
  double get_mean_motion(KeplerianType type) const;
  // The elements taken as osculating, converted to SGP4 mean elements.
  KeplerianElements to_mean() const;
  EquinoctialElements to_equinoctial() const;

  std::array<double, 6> to_library_array() const;
  static KeplerianElements from_library_array(const std::array<double, 6>& lib);
};

}  // namespace orv
