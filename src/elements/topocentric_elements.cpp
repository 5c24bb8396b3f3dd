/*
 * Holds a topocentric direction as two angles and keeps their unit line-of-sight vector in step:
 * the constructor and both setters recompute it through unit_direction. from_j2000 first rotates
 * J2000 angles into TEME, and with_direction replaces the computed vector once after construction,
 * where it stays until an angle is set.
 */
#include "src/elements/topocentric_elements.h"

#include <cmath>

#include "saal/src/astro.h"
#include "src/elements/angles.h"
#include "src/enums/mean_equinox.h"

namespace orv {

CartesianVector unit_direction(double right_ascension, double declination) {
  const double ra = right_ascension * kDegToRad;
  const double dec = declination * kDegToRad;
  // E.g. ra 0, dec 90 gives about (0, 0, 1); both angles are in degrees.
  return CartesianVector(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec));
}

TopocentricElements::TopocentricElements(double right_ascension, double declination)
    : right_ascension_(right_ascension), declination_(declination) {
  update_direction();
}

TopocentricElements TopocentricElements::from_j2000(const Epoch& epoch, double right_ascension,
                                                    double declination) {
  // MeanEquinox::J2000 is passed as its integer code, and the rotation uses only the epoch's
  // stored day count.
  auto [ra, dec] = saal::astro::topo_meme_to_teme(static_cast<int>(MeanEquinox::J2000),
                                                  epoch.days_since_1950, right_ascension, declination);
  return TopocentricElements(ra, dec);
}

TopocentricElements TopocentricElements::with_direction(double right_ascension, double declination,
                                                        const CartesianVector& direction) {
  TopocentricElements elements(right_ascension, declination);
  // Assigned after the constructor has computed the vector, so the given direction wins until a
  // setter recomputes it.
  elements.observed_direction_ = direction;
  return elements;
}

void TopocentricElements::set_right_ascension(double degrees) {
  right_ascension_ = degrees;
  update_direction();
}

void TopocentricElements::set_declination(double degrees) {
  declination_ = degrees;
  update_direction();
}

void TopocentricElements::update_direction() {
  observed_direction_ = unit_direction(right_ascension_, declination_);
}

}  // namespace orv
