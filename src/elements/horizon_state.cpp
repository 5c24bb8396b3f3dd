/*
 * Builds horizon measurements from the library's geometry routines. Library results that fail are
 * turned into an unwrap_failed exception carrying the quoted error text. Each conversion is
 * stateless.
 */
#include "src/elements/horizon_state.h"

#include <string>

#include "saal/src/astro.h"
#include "src/elements/angles.h"
#include "src/elements/cartesian_state.h"
#include "src/elements/topocentric_state.h"
#include "src/lib/panic.h"

namespace orv {

namespace {

template <class T>
T unwrap(Result<T> r) {
  if (!r) throw unwrap_failed("\"" + r.error() + "\"");
  return std::move(*r);
}

}  // namespace

HorizonState HorizonState::from_teme_states(const CartesianState& sensor_teme, const CartesianState& target_teme) {
  const Epoch& t = sensor_teme.epoch;
  const double gst = unwrap(t.to_fk5_greenwich_angle());
  const saal::astro::Vec3 sensor = sensor_teme.position.to_array();
  const saal::astro::Geodetic lla = saal::astro::gst_teme_to_lla(gst, sensor);
  // lla[0] is the latitude and lla[1] the longitude in degrees; the longitude is converted to
  // radians before the Greenwich angle is added.
  const double lst = lla[1] * kDegToRad + gst;
  const saal::astro::TopoArray m = unwrap(saal::astro::teme_to_topo(lst, lla[0], sensor, target_teme.to_array()));

  // The library array is read by index: 2 and 3 give azimuth and elevation, 4 gives range, 7 and 8
  // give the angle rates, and 9 gives the range rate.
  HorizonElements h(m[2], m[3]);
  h.range = m[4];
  h.range_rate = m[9];
  h.azimuth_rate = m[7];
  h.elevation_rate = m[8];
  return HorizonState(t, h);
}

HorizonState HorizonState::from_topocentric_state(const TopocentricState& state, double latitude,
                                                  double longitude, double altitude) {
  const double observer[3] = {latitude, longitude, altitude};
  // The day count is passed in whatever time system the state holds, with no conversion.
  auto [az, el] = saal::astro::time_ra_dec_to_az_el(state.epoch.days_since_1950, observer,
                                                    state.elements.right_ascension(),
                                                    state.elements.declination());
  HorizonElements h(az, el);
  h.range = state.elements.range;
  return HorizonState(state.epoch, h);
}

}  // namespace orv
