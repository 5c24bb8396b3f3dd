/*
 * Turns a TLE into a synthetic angles observation. get_observation_at_epoch propagates the TLE and
 * takes the geodetic latitude and longitude of its EFG position. observation_from_ground_point
 * then places a zero-altitude site at that latitude and longitude and converts the TEME state to
 * topocentric angles as seen from there.
 */
#include "src/estimation/batch_least_squares/tle_observation.h"

#include "saal/src/astro.h"
#include "src/bodies/observatory.h"

namespace orv {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPseudoObservationNoise = 0.01;  // deg

}  // namespace

Result<Observation> observation_from_ground_point(const Epoch& epoch, const CartesianState& teme_state, double latitude,
                                                  double longitude, double angular_noise) {
  const Observatory site(latitude, longitude, 0.0);
  const auto site_teme =
      saal::astro::lla_to_teme(epoch.days_since_1950, {site.latitude, site.longitude, site.altitude});
  auto gst = epoch.get_gst();
  if (!gst) return std::move(gst).take_error();
  // GST plus the site's longitude in radians gives the local sidereal angle that the topocentric
  // conversion needs.
  const double angle = *gst + longitude * kDegToRad;
  auto topo = saal::astro::teme_to_topo(angle, latitude, site_teme, teme_state.to_array());
  if (!topo) return std::move(topo).take_error();
  // Only the first two topocentric values become the observation's angles, and the site's TEME
  // position is stored as the observer.
  return Observation::create(Sensor(angular_noise), epoch, TopocentricElements((*topo)[0], (*topo)[1]),
                             CartesianVector::from_array(site_teme));
}

Result<Observation> get_observation_at_epoch(const TLE& tle, const Epoch& epoch) {
  auto state = tle.get_cartesian_state_at_epoch(epoch);
  if (!state) return std::move(state).take_error();
  const CartesianState efg = state->to_frame(ReferenceFrame::EFG);
  auto lla = saal::astro::efg_to_lla(efg.position.to_array());
  if (!lla) return std::move(lla).take_error();
  // Every observation made this way carries the fixed noise of 0.01 degrees.
  return observation_from_ground_point(epoch, *state, (*lla)[0], (*lla)[1], kPseudoObservationNoise);
}

}  // namespace orv
