// Reports of one satellite against another satellite or against ground observatories:
// close approach, manoeuvre, proximity and horizon accesses, each over the window
// [start, end] it is asked for and nothing else. The pair reports lay both satellites on
// the window's screening grid (approach_tracks.h: a cache is reused, a build cached) and
// answer with the propagators; the access report samples the propagator and the sites
// directly. Records name satellites by the ids stored in the ephemerides (the satellite's
// own id in access records) and sites by the observatories' ids.
//
// Results: none where the satellites lack elements or a state at start; an error text
// where the request cannot make a grid (see ephemeris_grid.h) or a search refuses its
// input. An end before start gives the instant at start, so the reports hold what that
// instant shows.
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

// The closest approach of `other` to `self` below distance_threshold (km) inside the
// window, as the two propagators give it, the ephemerides filtering (approach_tracks.h).
// None without elements on either side, or without a state at start. Both tracks are made
// whatever the orbits: mean apogee and perigee cannot rule a pair out, since the
// propagated radius leaves the band between them by several km (short-periodic terms).
Result<std::optional<CloseApproach>> get_close_approach(Satellite& self, Satellite& other, const Epoch& start,
                                                        const Epoch& end, double distance_threshold);

// The relative velocity (m/s, radial, in-track, cross-track) between self's orbit and
// `future`'s at their propagated close approach below distance_threshold (km), from the
// propagated states there, reported when it reaches velocity_threshold (m/s).
Result<std::optional<ManeuverEvent>> get_maneuver_event(Satellite& self, Satellite& future, const Epoch& start,
                                                        const Epoch& end, double distance_threshold,
                                                        double velocity_threshold);

// A report of [start, end] and the threshold, holding the proximity event of the pair when
// there is one: the least and greatest propagated separation over the window, the pair
// staying within distance_threshold over all of it (propagated_proximity.h). None without
// elements or a state at start.
Result<std::optional<ProximityReport>> get_proximity_report(Satellite& self, Satellite& other, const Epoch& start,
                                                            const Epoch& end, double distance_threshold);

// The horizon accesses of self above min_el (deg) from each observatory inside the window,
// lasting at least min_duration: the elevation of self's propagated states from the site's
// (get_propagated_horizon_accesses), sampled every min(max(min_duration / 2, 1 minute),
// 10 minutes), no ephemeris built or cached. The observatories are searched on the
// process-wide pool; the accesses are joined in the order of `observatories` (each site's
// in time order), so the result is the same at any thread count. None without a
// propagator or without a state at start; otherwise a report, possibly empty.
// Error text: min_duration not a positive number of days, a window that cannot make a
// grid at the sampling step (ephemeris_grid.h).
Result<std::optional<HorizonAccessReport>> get_observatory_access_report(Satellite& self,
                                                                         const std::vector<Observatory>& observatories,
                                                                         const Epoch& start, const Epoch& end,
                                                                         double min_el, const TimeSpan& min_duration);

// The accesses of `satellite` (through its propagator, which it must have) from one site
// inside the window, as get_observatory_access_report finds them.
Result<std::vector<HorizonAccess>> get_site_accesses(const Satellite& satellite, const Observatory& site,
                                                     const Epoch& start, const Epoch& end, double min_el,
                                                     const TimeSpan& min_duration);

// Refuses a minimum duration that is not a positive number of days, and a window that
// cannot make a grid at the access search's sampling step (ephemeris_grid.h).
Status check_access_request(const Epoch& start, const Epoch& end, const TimeSpan& min_duration);

}  // namespace orv
