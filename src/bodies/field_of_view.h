// Field-of-view report of an observatory: the satellites of a collection that lie within a
// cone around a pointing direction at one epoch, with their topocentric directions.
#pragma once

#include <span>

#include "src/bodies/observatory.h"
#include "src/bodies/satellite_member.h"
#include "src/elements/topocentric_elements.h"
#include "src/enums/reference_frame.h"
#include "src/events/reports.h"
#include "src/time/epoch.h"

namespace orv {

// The report at `epoch` for a sensor at the observatory pointing along
// sensor_direction.observed_direction (used as stored), cone half-angle
// `angular_threshold` (deg). For every member with a state at the epoch (members without
// one are left out), d = satellite position - site position (TEME), and
//   angle = arccos(d.u / (|d| |u|)) x 57.29577951308232 deg (0 when |d||u| is 0; the
// cosine is clamped to [-1, 1], so a satellite on the pointing direction, whose cosine can
// round just past 1, is at angle 0);
// a member is a candidate when angular_threshold >= angle, and its candidate record holds
// the member's key and its topocentric elements (Observatory::topocentric_from_state, angles
// in `frame`). Candidates follow member order.
// The report holds epoch, the TEME site position, the direction as given, the threshold
// and the frame. Panic: `frame` other than TEME or J2000 ("FieldOfViewReport only supports
// J2000 and TEME reference frames."), an epoch in UT1 or TT, a member whose propagator has
// no TLE.
// The members are tested on the process-wide pool; each reads only its own satellite.
FieldOfViewReport get_field_of_view_report(const Observatory& observatory, const Epoch& epoch,
                                           const TopocentricElements& sensor_direction, double angular_threshold,
                                           std::span<const SatelliteMember> members, ReferenceFrame frame);

}  // namespace orv
