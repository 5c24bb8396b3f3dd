// Horizon accesses: the intervals during which a satellite stands above a minimum
// elevation as seen from a ground sensor, found from the satellite's ephemeris and the
// sensor's (its site as TEME states).
//
// The elevation of the satellite from the sensor (HorizonState::from_teme_states of the
// two interpolated states) is sampled every step = min(min_duration/2, 10 min) and at the
// span end. Between two samples the elevation is taken to turn at most once: where its
// rate changes sign the turn is located (regula falsi on the rate) and splits the
// interval. Each part whose ends lie on either side of min_el holds a crossing, estimated
// linearly and refined by a Newton iteration on the elevation rate, kept inside the
// bracket by bisection. Rising crossings open an access, setting ones close it, so every
// access begins and ends at a crossing or at the span's start or end with the satellite
// above min_el there; a pass that rises and sets between two samples is seen through its
// culmination, and a dip below min_el between two samples through its lowest point.
// Accesses shorter than min_duration are dropped. Every step writes a debug line to
// "orvantis::elements::ephemeris".
//
// Shared locks only, in the order sensor.states, self.states, sensor.grid, self.grid, held
// for the whole search; many searches may run at once over the same ephemerides.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/horizon_state.h"
#include "src/events/event_records.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

// The first crossing of min_el (deg) by the elevation of `self` seen from `sensor` after
// `from` and at or before `to`, sampled every step_days from `from` and at `to`; none when
// there is none (or an interpolation gives none).
// Error text: step_days not a positive number, or too small to advance the scan.
Result<std::optional<HorizonState>> get_next_horizon_crossing(const Ephemeris& self, const Ephemeris& sensor,
                                                              const Epoch& from, const Epoch& to, double min_el,
                                                              double step_days);

// Every access of `self` (satellite) above min_el (deg) from `sensor` within self's covered
// span, in ascending time, each lasting at least min_duration (equal kept). An access open
// at the span start starts there, one still open at its end ends there; a satellite above
// min_el throughout gives one access over the whole span whatever min_duration. None when
// self or sensor is empty; an empty list when the satellite never rises above min_el.
// Error text: min_duration not a positive number of days, a step too small to advance, or
// a scan of self's span that would take more samples than a grid may hold (kMaxGridEpochs,
// step_grid.h), refused before the first sample. A horizon state that cannot be computed (sensor epoch in UT1 or TT, satellite at the
// sensor) throws the Panic of HorizonState::from_teme_states.
Result<std::optional<std::vector<HorizonAccess>>> get_horizon_accesses(const Ephemeris& self, const Ephemeris& sensor,
                                                                       double min_el, const TimeSpan& min_duration);

// A trajectory as a function of the epoch: the TEME state there, none where it has none.
using EpochStates = std::function<std::optional<CartesianState>(const Epoch&)>;

// The sampling step (days) of the propagated search below for a minimum duration (days):
// min(max(min_duration / 2, 1 minute), 10 minutes).
double propagated_access_step_days(double min_duration_days);

// Every access of a satellite (TEME states from `satellite`, a propagator) above min_el
// (deg) from a ground site (TEME states from `site`) inside the window [start, end], in
// ascending time, each lasting at least min_duration (equal kept), as the search above
// finds them but on the states themselves: the elevation is sampled every
// min(max(min_duration / 2, 1 minute), 10 minutes) from start and at end, and every turn
// and crossing located on the propagated elevation. Nothing is stored beyond the samples
// of the moment, whatever min_duration. An access open at start starts there, one still
// open at end ends there. Where the satellite has no state (a decay), the window ends at
// the last sample before. An end before start gives the instant at start: one access of
// no length when the satellite is above min_el there. The records name `satellite_id` and
// `site_id`.
// Error text: min_duration not a positive number of days, or a step too small to advance.
Result<std::vector<HorizonAccess>> get_propagated_horizon_accesses(const std::string& satellite_id,
                                                                   const EpochStates& satellite,
                                                                   const std::string& site_id,
                                                                   const EpochStates& site, const Epoch& start,
                                                                   const Epoch& end, double min_el,
                                                                   const TimeSpan& min_duration);

}  // namespace orv
