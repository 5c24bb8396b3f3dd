/*
 * Computes a ground site's TEME state from its geodetic coordinates through the astro library,
 * builds the site's ephemeris on the shared grid and derives topocentric elements toward
 * satellites. greenwich_angle turns a failed Greenwich angle into a panic for from_cartesian_state
 * and get_theta. get_topocentric_to_satellite checks the angle itself and returns an error
 * instead. get_ephemeris checks the request, builds the state at start, then asks for the grid
 * step and appends one state for each later grid epoch.
 */
#include "src/bodies/observatory.h"

#include <fmt/format.h>

#include "saal/src/astro.h"
#include "src/bodies/ephemeris_grid.h"
#include "src/elements/angles.h"
#include "src/enums/mean_equinox.h"
#include "src/lib/panic.h"
#include "src/lib/uuid.h"

namespace orv {

namespace {

double greenwich_angle(const Epoch& epoch) {
  auto g = epoch.to_fk5_greenwich_angle();
  if (!g) throw unwrap_failed("\"" + g.error() + "\"");
  return *g;
}

}  // namespace

Observatory::Observatory(double latitude_, double longitude_, double altitude_)
    : id(new_uuid_v4()), latitude(latitude_), longitude(longitude_), altitude(altitude_) {}

Observatory Observatory::from_cartesian_state(const CartesianState& state) {
  const double g = greenwich_angle(state.epoch);
  // The library takes a TEME position, so states in other frames are converted first.
  const CartesianState teme = state.to_frame(ReferenceFrame::TEME);
  const auto lla = saal::astro::gst_teme_to_lla(g, teme.position.to_array());
  return Observatory(lla[0], lla[1], lla[2]);
}

CartesianState Observatory::get_state_at_epoch(const Epoch& epoch) const {
  const double t = epoch.days_since_1950;
  const auto position = saal::astro::lla_to_teme(t, {latitude, longitude, altitude});
  // The site at rest in the Earth-fixed frame, rotated into TEME: the rotation adds the
  // velocity omega x r of the Earth's spin.
  const auto fixed = saal::astro::teme_to_efg(t, {position[0], position[1], position[2], 0.0, 0.0, 0.0});
  // Only the velocity of this round trip is used; the position stays the one from lla_to_teme.
  const auto moving = saal::astro::efg_to_teme(t, {fixed[0], fixed[1], fixed[2], 0.0, 0.0, 0.0});
  return CartesianState(epoch, CartesianVector::from_array(position), CartesianVector(moving[3], moving[4], moving[5]),
                        ReferenceFrame::TEME);
}

double Observatory::get_theta(const Epoch& epoch) const { return greenwich_angle(epoch) + longitude * kDegToRad; }

Result<Ephemeris> Observatory::get_ephemeris(const Epoch& start, const Epoch& end, const TimeSpan& step) const {
  if (auto checked = check_grid_request(start, end, step, "Ephemeris"); !checked)
    return std::move(checked).take_error();
  // No NORAD number is passed for the site's ephemeris, and a failing create is a panic, not an
  // error.
  auto created = Ephemeris::create(id, std::nullopt, get_state_at_epoch(start));
  if (!created) throw unwrap_failed("\"" + created.error() + "\"");
  auto grid_step = ephemeris_grid_step(start, end, step, "Ephemeris");
  if (!grid_step) return std::move(grid_step).take_error();
  Ephemeris ephemeris = std::move(*created);
  // No grid step means end lies before start, so the ephemeris is the state at start alone.
  if (!*grid_step) return ephemeris;
  for_each_grid_epoch_after_start(start, end, **grid_step, [&](const Epoch& t) {
    if (auto added = ephemeris.add_state(get_state_at_epoch(t)); !added)
      throw unwrap_failed("\"" + added.error() + "\"");
    return true;
  });
  return ephemeris;
}

TopocentricElements Observatory::topocentric_from_state(const CartesianState& satellite, const CartesianVector& site,
                                                        double theta, ReferenceFrame frame) const {
  auto out = saal::astro::teme_to_topo(theta, latitude, site.to_array(), satellite.to_array());
  if (!out) throw unwrap_failed("\"" + out.error() + "\"");
  const auto& m = *out;
  // The direction is that of the TEME angles, also when the angles are given in J2000.
  TopocentricElements elements(m[0], m[1]);
  // Only J2000 replaces the angles; any other frame keeps the TEME ones.
  if (frame == ReferenceFrame::J2000) {
    const auto [ra, dec] = saal::astro::topo_teme_to_meme(static_cast<int>(MeanEquinox::J2000),
                                                          satellite.epoch.days_since_1950, m[0], m[1]);
    elements = TopocentricElements::with_direction(ra, dec, elements.observed_direction());
  }
  // Range, range rate and the angle rates always come from the TEME computation, also when the
  // angles were converted to J2000.
  elements.range = m[4];
  elements.range_rate = m[9];
  elements.right_ascension_rate = m[5];
  elements.declination_rate = m[6];
  return elements;
}

Result<TopocentricElements> Observatory::get_topocentric_to_satellite(const Epoch& epoch, const Satellite& satellite,
                                                                      ReferenceFrame frame) const {
  // One error text covers both a missing satellite state and a failed Greenwich angle.
  auto failed = [&] {
    return err(fmt::format("Unable to calculate topocentric elements from observatory {} to satellite {} at epoch {}",
                           id, satellite.id, epoch.debug()));
  };
  const CartesianVector site = get_state_at_epoch(epoch).position;
  const auto state = satellite.get_state_at_epoch(epoch);
  if (!state) return failed();
  const auto g = epoch.to_fk5_greenwich_angle();
  if (!g) return failed();
  // Theta is formed as in get_theta, but a failure here becomes an error instead of a panic.
  return topocentric_from_state(*state, site, *g + longitude * kDegToRad, frame);
}

}  // namespace orv
