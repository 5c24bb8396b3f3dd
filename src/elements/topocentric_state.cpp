/*
 * Turns a horizon measurement into TEME right ascension and declination: it places the observer in
 * TEME, rebuilds the target's TEME state from the horizon array, and reads the topocentric values
 * back from that state.
 */
#include "src/elements/topocentric_state.h"

#include "saal/src/astro.h"
#include "src/elements/angles.h"
#include "src/elements/horizon_state.h"

namespace orv {

Result<TopocentricState> TopocentricState::from_horizon_state(const HorizonState& state, double latitude,
                                                              double longitude, double altitude) {
  const Epoch& t = state.epoch;
  auto gst = t.to_fk5_greenwich_angle();
  if (!gst) return std::move(gst).take_error();
  const saal::astro::Vec3 observer = saal::astro::lla_to_teme(t.days_since_1950, {latitude, longitude, altitude});
  // The Greenwich angle is used in radians, so the longitude is converted before it is added.
  const double lst = *gst + longitude * kDegToRad;

  const HorizonElements& h = state.elements;
  auto target = saal::astro::horizon_to_teme(lst, latitude, observer, h.xa_rae());
  if (!target) return std::move(target).take_error();
  auto m = saal::astro::teme_to_topo(lst, latitude, observer, *target);
  if (!m) return std::move(m).take_error();

  TopocentricElements e((*m)[0], (*m)[1]);
  e.range = h.range;
  // Slots 9, 5 and 6 of the library's topocentric array give the range rate and the two angle
  // rates; each is copied only when the horizon state has the matching rate.
  if (h.range_rate) e.range_rate = (*m)[9];
  if (h.azimuth_rate) e.right_ascension_rate = (*m)[5];
  if (h.elevation_rate) e.declination_rate = (*m)[6];
  return TopocentricState(t, e);
}

}  // namespace orv
