// Reports of one satellite against another satellite or against ground observatories:
// close approach, manoeuvre, proximity and horizon accesses. Each builds (or reuses) the
// satellites' cached ephemerides through Satellite::get_ephemeris and hands them to the
// searches of src/events; the records name satellites and sites by the ids stored in the
// ephemerides.
//
// Results: none where the satellites lack elements or an ephemeris cannot be built; an
// error text where the request cannot make a grid (see ephemeris_grid.h) or a search
// refuses its input. An end before start gives ephemerides of the single state at start
// (unless a cache covers start), so the reports hold what that instant shows.
#pragma once

#include <optional>
#include <vector>

#include "src/bodies/observatory.h"
#include "src/bodies/satellite.h"
#include "src/events/event_records.h"
#include "src/events/reports.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

// Ephemeris step of the close-approach, proximity and manoeuvre reports: 10 minutes.
inline constexpr double kScreeningStepDays = 0.006944444444444445;

// The closest approach of `other` to `self` below distance_threshold (km) over self's
// ephemeris span, as the two propagators give it, the ephemerides filtering
// (approach_tracks.h; on the interpolated states where a cached ephemeris is no longer
// what its satellite's propagator gives). None without elements on either side, or when
// an ephemeris cannot be built (self's cache keeps what it got). Both ephemerides are built
// whatever the orbits: mean apogee and perigee cannot rule a pair out, since the
// propagated radius leaves the band between them by several km (short-periodic terms).
Result<std::optional<CloseApproach>> get_close_approach(Satellite& self, Satellite& other, const Epoch& start,
                                                        const Epoch& end, double distance_threshold);

// The relative velocity (m/s, radial, in-track, cross-track) between self's orbit and
// `future`'s at their close approach below distance_threshold (km), reported when it
// reaches velocity_threshold (m/s).
Result<std::optional<ManeuverEvent>> get_maneuver_event(Satellite& self, Satellite& future, const Epoch& start,
                                                        const Epoch& end, double distance_threshold,
                                                        double velocity_threshold);

// A report of [start, end] and the threshold, holding the proximity event of the pair when
// there is one (the pair stays within distance_threshold over self's span). None without
// elements or ephemerides.
Result<std::optional<ProximityReport>> get_proximity_report(Satellite& self, Satellite& other, const Epoch& start,
                                                            const Epoch& end, double distance_threshold);

// The horizon accesses of self above min_el (deg) from each observatory, lasting at least
// min_duration, which is also the ephemeris step of self and of every observatory. The
// observatories are searched on the process-wide pool; the accesses are joined in the
// order of `observatories` (each site's in time order), so the result is the same at any
// thread count. None when self's ephemeris cannot be built; otherwise a report, possibly
// empty. Error text: min_duration not a positive number of days, or a grid that cannot
// advance.
Result<std::optional<HorizonAccessReport>> get_observatory_access_report(Satellite& self,
                                                                         const std::vector<Observatory>& observatories,
                                                                         const Epoch& start, const Epoch& end,
                                                                         double min_el, const TimeSpan& min_duration);

}  // namespace orv
