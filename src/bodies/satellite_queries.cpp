/*
 * Answers one-satellite questions by asking the propagator directly at each epoch. get_plot_data
 * walks a step grid from start and turns each TEME state into a plot sample through plot_state.
 * get_geodetic_position converts the stored elements into a position and then a geodetic point.
 * get_body_angles_at_epoch compares the sensor-to-target line of sight with the directions to the
 * Earth's centre, the Sun and the Moon.
 */
#include "src/bodies/satellite_queries.h"

#include <fmt/format.h>

#include <cmath>

#include "saal/src/astro.h"
#include "src/elements/angles.h"
#include "src/elements/ephemeris/epoch_order.h"
#include "src/elements/keplerian_elements.h"
#include "src/time/step_grid.h"

namespace orv {

namespace {

// The state goes to osculating elements and back, and both the geodetic point and the radius use
// the rebuilt position rather than s.position. Example: a = 7000 km and e = 0.01 give an apogee
// radius of 7070 km and a perigee radius of 6930 km.
OrbitPlotState plot_state(const CartesianState& s) {
  const auto k = saal::astro::cartesian_to_keplerian(s.to_array());
  const auto rebuilt = saal::astro::keplerian_to_cartesian(k);
  const saal::astro::Vec3 p{rebuilt[0], rebuilt[1], rebuilt[2]};
  const auto lla = saal::astro::time_teme_to_lla(s.epoch.days_since_1950, p);
  const double a = k[0], e = k[1];
  OrbitPlotState out;
  out.epoch = s.epoch;
  out.latitude = lla[0];
  out.longitude = lla[1];
  out.altitude = lla[2];
  out.semi_major_axis = a;
  out.eccentricity = e;
  out.inclination = k[2];
  out.raan = k[4];
  out.radius = CartesianVector::from_array(p).magnitude();
  out.apogee_radius = a * (e + 1.0);
  out.perigee_radius = a * (1.0 - e);
  return out;
}

// arccos((b . d) / (|b| |d|)) in degrees, 0 when the norm product is 0; the cosine is
// clamped, so aligned vectors give 0 or 180, never a NaN.
double angle_deg(const CartesianVector& b, const CartesianVector& d) {
  return b.angle(d) * kRadToDeg;
}

}  // namespace

Result<std::optional<OrbitPlotData>> get_plot_data(const Satellite& satellite, const Epoch& start, const Epoch& end,
                                                   const TimeSpan& step) {
  using Out = std::optional<OrbitPlotData>;
  const double step_days = step.in_days();
  if (!(step_days > 0.0) || !std::isfinite(step_days))
    return err(fmt::format("Plot data step must be a positive number of days, got {}", step_days));
  // A step below the day count's resolution would leave the walk stuck at start. Near 27000 days
  // the spacing is about 3.6e-12 day, so adding a 1e-13-day step gives back the same value.
  if (start.days_since_1950 + step_days == start.days_since_1950)
    return err(fmt::format("Plot data step of {} s is too small to advance the day count {}", step.in_seconds(),
                           start.days_since_1950));
  // The extent is checked before the propagator, so a malformed request is an error even for a
  // satellite that cannot propagate.
  if (auto bounded = check_grid_extent(start.days_since_1950, end.days_since_1950, step_days, "Plot data"); !bounded)
    return std::move(bounded).take_error();
  if (!satellite.propagator()) return Out();
  auto first = satellite.get_state_at_epoch(start);
  if (!first) return Out();

  OrbitPlotData data(satellite.id);
  // An end before start gives data holding only the id, not none, even though the state at start
  // was computed.
  if (!epoch_order::at_or_before(start.days_since_1950, end.days_since_1950)) return Out(std::move(data));
  data.add_state(plot_state(*first));
  const double last = end.days_since_1950;
  bool complete = true;
  // The walk stops at the first epoch without a state. complete then stays false and the samples
  // gathered so far are dropped below.
  for_each_step_after_first(start.days_since_1950, last, step_days, [&](double t) {
    const auto s = satellite.get_state_at_epoch(Epoch(t, start.time_system));
    if (s) data.add_state(plot_state(*s));
    complete = s.has_value();
    return complete;
  });
  if (!complete) return Out();
  return Out(std::move(data));
}

std::optional<GeodeticPosition> get_geodetic_position(const Satellite& satellite) {
  const auto& k = satellite.keplerian_state();
  if (!k) return std::nullopt;
  // The library converts the elements as if they were osculating. The result is stamped with the
  // elements' own frame before being rotated, so the geodetic conversion receives TEME.
  const auto rv = saal::astro::keplerian_to_cartesian(k->elements.to_library_array());
  const CartesianState state = CartesianState::from_array(k->epoch, rv, k->frame).to_frame(ReferenceFrame::TEME);
  const auto lla = saal::astro::time_teme_to_lla(k->epoch.days_since_1950, state.position.to_array());
  return GeodeticPosition{lla[0], lla[1], lla[2]};
}

std::optional<BoreToBodyAngles> get_body_angles_at_epoch(const Satellite& sensor, const Satellite& target,
                                                         const Epoch& epoch) {
  const auto self_state = sensor.get_state_at_epoch(epoch);
  if (!self_state) return std::nullopt;
  const auto other_state = target.get_state_at_epoch(epoch);
  if (!other_state) return std::nullopt;
  const CartesianVector s = self_state->position;
  const CartesianVector d = other_state->position - s;
  // A single call returns six numbers: the Sun's position first, then the Moon's.
  const auto sun_moon = saal::astro::get_jpl_sun_and_moon_position(epoch.days_since_1950);
  const CartesianVector sun(sun_moon[0], sun_moon[1], sun_moon[2]);
  const CartesianVector moon(sun_moon[3], sun_moon[4], sun_moon[5]);
  // CartesianVector() - s is the b = -s direction toward the Earth's centre. Each body direction
  // starts at the sensor, not at the Earth's centre.
  return BoreToBodyAngles{angle_deg(CartesianVector() - s, d), angle_deg(sun - s, d), angle_deg(moon - s, d)};
}

}  // namespace orv
