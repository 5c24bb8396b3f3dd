/*
 * Builds pairwise and site reports over a time window. The three pair reports first require
 * elements on both satellites. They then build both screening tracks on the window's screening
 * grid and pass them to the track-level event search; a missing track gives none, and a grid error
 * is returned. The access report validates the request up front and requires a state at start. It
 * then searches each observatory in parallel by direct propagation and joins the results in
 * observatory order.
 */
#include "src/bodies/satellite_reports.h"

#include <fmt/format.h>

#include <cmath>

#include "src/bodies/approach_tracks.h"
#include "src/bodies/ephemeris_grid.h"
#include "src/events/horizon_access_search.h"
#include "src/events/maneuver_search.h"
#include "src/events/propagated_proximity.h"
#include "src/events/scan_step.h"
#include "src/lib/thread_pool.h"

namespace orv {

namespace {

// Both satellites' tracks on the window's screening grid, self's first; none when either
// has none.
Result<std::optional<std::pair<ApproachTrack, ApproachTrack>>> pair_tracks(Satellite& self, Satellite& other,
                                                                          const Epoch& start, const Epoch& end) {
  using Out = std::optional<std::pair<ApproachTrack, ApproachTrack>>;
  // The grid is built before either track, so its error comes first. The other satellite's track
  // is not built when self has none.
  auto grid = screening_grid(start, end);
  if (!grid) return std::move(grid).take_error();
  auto mine = screening_track(self, *grid);
  if (!mine) return Out();
  auto theirs = screening_track(other, *grid);
  if (!theirs) return Out();
  return Out(std::pair<ApproachTrack, ApproachTrack>(std::move(*mine), std::move(*theirs)));
}

// Only elements are checked, not the propagator. A satellite without elements gives none before
// any grid or track work is done.
bool both_have_elements(const Satellite& a, const Satellite& b) {
  return a.keplerian_state().has_value() && b.keplerian_state().has_value();
}

}  // namespace

Result<std::optional<CloseApproach>> get_close_approach(Satellite& self, Satellite& other, const Epoch& start,
                                                        const Epoch& end, double distance_threshold) {
  using Out = std::optional<CloseApproach>;
  if (!both_have_elements(self, other)) return Out();
  auto pair = pair_tracks(self, other, start, end);
  if (!pair) return std::move(pair).take_error();
  if (!*pair) return Out();
  // This is the track-level search of the same name, chosen by its ApproachTrack arguments rather
  // than this Satellite overload.
  return orv::get_close_approach((*pair)->first, (*pair)->second, distance_threshold);
}

Result<std::optional<ManeuverEvent>> get_maneuver_event(Satellite& self, Satellite& future, const Epoch& start,
                                                        const Epoch& end, double distance_threshold,
                                                        double velocity_threshold) {
  using Out = std::optional<ManeuverEvent>;
  if (!both_have_elements(self, future)) return Out();
  auto pair = pair_tracks(self, future, start, end);
  if (!pair) return std::move(pair).take_error();
  if (!*pair) return Out();
  // The maneuver search takes only the raw track of each pair.
  return get_propagated_maneuver_event((*pair)->first.track, (*pair)->second.track, distance_threshold,
                                       velocity_threshold);
}

Result<std::optional<ProximityReport>> get_proximity_report(Satellite& self, Satellite& other, const Epoch& start,
                                                            const Epoch& end, double distance_threshold) {
  using Out = std::optional<ProximityReport>;
  if (!both_have_elements(self, other)) return Out();
  auto pair = pair_tracks(self, other, start, end);
  if (!pair) return std::move(pair).take_error();
  if (!*pair) return Out();
  auto event = get_propagated_proximity_event((*pair)->first.track, (*pair)->second.track, distance_threshold);
  if (!event) return std::move(event).take_error();
  // The report is returned even without an event, with an empty events list. This separates a
  // window that was screened and found clear from none, which means missing elements or tracks. At
  // most one event is ever added.
  ProximityReport report(start, end, distance_threshold);
  if (*event) report.events.push_back(std::move(**event));
  return Out(std::move(report));
}

Result<std::vector<HorizonAccess>> get_site_accesses(const Satellite& satellite, const Observatory& site,
                                                     const Epoch& start, const Epoch& end, double min_el,
                                                     const TimeSpan& min_duration) {
  // Both sides are handed to the search as epoch callbacks. The site always gives a state, so its
  // state is wrapped to fit the optional-returning signature.
  const EpochStates states = [&satellite](const Epoch& t) { return satellite.get_state_at_epoch(t); };
  const EpochStates site_states = [&site](const Epoch& t) { return std::optional<CartesianState>(site.get_state_at_epoch(t)); };
  return get_propagated_horizon_accesses(satellite.id, states, site.id, site_states, start, end, min_el,
                                         min_duration);
}

// This lays out the same grid the search would use, from the access step derived from
// min_duration, without propagating anything; the grid is then discarded. A NaN duration fails the
// first test because the comparison is negated. Example: a zero duration is refused before any
// step is derived.
Status check_access_request(const Epoch& start, const Epoch& end, const TimeSpan& min_duration) {
  if (!(min_duration.in_days() > 0.0))
    return err(fmt::format("Access report minimum duration must be a positive number of days, got {}",
                           min_duration.in_days()));
  const TimeSpan step = TimeSpan::from_days(propagated_access_step_days(min_duration.in_days()));
  if (auto checked = check_grid_request(start, end, step, "Ephemeris"); !checked) return checked;
  auto grid = ephemeris_grid_step(start, end, step, "Ephemeris");
  if (!grid) return std::move(grid).take_error();
  return {};
}

Result<std::optional<HorizonAccessReport>> get_observatory_access_report(Satellite& self,
                                                                         const std::vector<Observatory>& observatories,
                                                                         const Epoch& start, const Epoch& end,
                                                                         double min_el, const TimeSpan& min_duration) {
  using Out = std::optional<HorizonAccessReport>;
  // Validation comes before the propagator check, so a bad request is an error even for a
  // satellite without a propagator.
  if (auto checked = check_access_request(start, end, min_duration); !checked) return std::move(checked).take_error();
  // The state at start is computed only to decide none. A propagator without a TLE panics here,
  // before any thread starts.
  if (!self.propagator() || !self.get_state_at_epoch(start)) return Out();

  // One slot per observatory, filled by whichever pool thread takes it; joined in input
  // order below.
  std::vector<Result<std::vector<HorizonAccess>>> found(observatories.size(), std::vector<HorizonAccess>());
  // Each task writes only its own slot, and self is only read through const calls.
  pool::parallel_for(observatories.size(), [&](std::size_t i) {
    found[i] = get_site_accesses(self, observatories[i], start, end, min_el, min_duration);
  });

  HorizonAccessReport report(start, end, min_el, min_duration);
  // Every search has finished before results are read. The first failure in input order is
  // returned even when later observatories succeeded, and no partial report is kept.
  for (auto& accesses : found) {
    if (!accesses) return std::move(accesses).take_error();
    report.accesses.insert(report.accesses.end(), accesses->begin(), accesses->end());
  }
  // Accesses appear grouped by observatory, in the order of the input list.
  return Out(std::move(report));
}

}  // namespace orv
