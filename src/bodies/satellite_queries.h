// Single-satellite queries that propagate directly (no ephemeris): orbit plot data over a
// span, the sub-point of the satellite's elements, and the angles from a line of sight to
// the Earth, the Sun and the Moon.
#pragma once

#include <optional>

#include "src/bodies/satellite.h"
#include "src/elements/bore_to_body_angles.h"
#include "src/elements/geodetic_position.h"
#include "src/elements/orbit_plot_data.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

// One plot sample per epoch t_k = start + k x step, k = 0, 1, ... (start's time system)
// while t_k < end or |t_k - end| < 1e-10 day (step_grid.h): from the propagated TEME state, the
// osculating a, e, i and node, the radius, apogee and perigee radii, and the geodetic
// point of the position rebuilt from those elements; no sample when end lies before start
// (by more than 1e-10 day). None without a propagator, without a state at start, or when
// any state is missing (no partial data). Error text: a step that is not a positive finite
// number of days, a step too small to advance the day count, a start or end that is not
// finite, or more than kMaxGridEpochs samples (step_grid.h). Panic: a propagator without
// a TLE.
Result<std::optional<OrbitPlotData>> get_plot_data(const Satellite& satellite, const Epoch& start, const Epoch& end,
                                                   const TimeSpan& step);

// Latitude, longitude (deg) and altitude (km) of the position of the satellite's elements
// (taken as osculating whatever their type, rotated to TEME) at their epoch; none without
// elements. The propagator is not involved.
std::optional<GeodeticPosition> get_geodetic_position(const Satellite& satellite);

// Angles (deg) at `epoch` between the line of sight d = o - s from `sensor` (position s)
// to `target` (position o) and the directions from s to the Earth's centre, the Sun and the
// Moon (geometric positions of the library's solar and lunar series, TEME of date):
//   angle = arccos((b . d) / (|b| |d|)) x 57.29577951308232, b = -s, S - s, M - s;
// 0 when |b||d| is 0; the cosine is clamped to [-1, 1], so aligned directions give 0 or
// 180, never a NaN. None when either has no state.
std::optional<BoreToBodyAngles> get_body_angles_at_epoch(const Satellite& sensor, const Satellite& target,
                                                         const Epoch& epoch);

}  // namespace orv
