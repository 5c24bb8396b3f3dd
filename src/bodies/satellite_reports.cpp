#include "src/bodies/satellite_reports.h"

#include <fmt/format.h>

#include "src/bodies/approach_tracks.h"
#include "src/events/close_approach_search.h"
#include "src/events/horizon_access_search.h"
#include "src/events/maneuver_search.h"
#include "src/lib/thread_pool.h"

namespace orv {

namespace {

// Both satellites' ephemerides over [start, end] at the screening step, self's first;
// none when either cannot be built.
Result<std::optional<std::pair<Ephemeris, Ephemeris>>> pair_ephemerides(Satellite& self, Satellite& other,
                                                                        const Epoch& start, const Epoch& end) {
  using Out = std::optional<std::pair<Ephemeris, Ephemeris>>;
  const TimeSpan step = TimeSpan::from_days(kScreeningStepDays);
  auto mine = self.get_ephemeris(start, end, step);
  if (!mine) return std::move(mine).take_error();
  if (!*mine) return Out();
  auto theirs = other.get_ephemeris(start, end, step);
  if (!theirs) return std::move(theirs).take_error();
  if (!*theirs) return Out();
  return Out(std::pair<Ephemeris, Ephemeris>(std::move(**mine), std::move(**theirs)));
}

bool both_have_elements(const Satellite& a, const Satellite& b) {
  return a.keplerian_state().has_value() && b.keplerian_state().has_value();
}

}  // namespace

Result<std::optional<CloseApproach>> get_close_approach(Satellite& self, Satellite& other, const Epoch& start,
                                                        const Epoch& end, double distance_threshold) {
  using Out = std::optional<CloseApproach>;
  if (!both_have_elements(self, other)) return Out();
  auto pair = pair_ephemerides(self, other, start, end);
  if (!pair) return std::move(pair).take_error();
  if (!*pair) return Out();
  return orv::get_close_approach(approach_track(self, (*pair)->first), approach_track(other, (*pair)->second),
                                 distance_threshold);
}

Result<std::optional<ManeuverEvent>> get_maneuver_event(Satellite& self, Satellite& future, const Epoch& start,
                                                        const Epoch& end, double distance_threshold,
                                                        double velocity_threshold) {
  using Out = std::optional<ManeuverEvent>;
  if (!both_have_elements(self, future)) return Out();
  auto pair = pair_ephemerides(self, future, start, end);
  if (!pair) return std::move(pair).take_error();
  if (!*pair) return Out();
  return orv::get_maneuver_event((*pair)->first, (*pair)->second, distance_threshold, velocity_threshold);
}

Result<std::optional<ProximityReport>> get_proximity_report(Satellite& self, Satellite& other, const Epoch& start,
                                                            const Epoch& end, double distance_threshold) {
  using Out = std::optional<ProximityReport>;
  if (!both_have_elements(self, other)) return Out();
  auto pair = pair_ephemerides(self, other, start, end);
  if (!pair) return std::move(pair).take_error();
  if (!*pair) return Out();
  auto event = get_proximity_event((*pair)->first, (*pair)->second, distance_threshold);
  if (!event) return std::move(event).take_error();
  ProximityReport report(start, end, distance_threshold);
  if (*event) report.events.push_back(std::move(**event));
  return Out(std::move(report));
}

Result<std::optional<HorizonAccessReport>> get_observatory_access_report(Satellite& self,
                                                                         const std::vector<Observatory>& observatories,
                                                                         const Epoch& start, const Epoch& end,
                                                                         double min_el, const TimeSpan& min_duration) {
  using Out = std::optional<HorizonAccessReport>;
  if (!(min_duration.in_days() > 0.0))
    return err(fmt::format("Access report minimum duration must be a positive number of days, got {}",
                           min_duration.in_days()));
  auto built = self.get_ephemeris(start, end, min_duration);
  if (!built) return std::move(built).take_error();
  if (!*built) return Out();
  const Ephemeris satellite = std::move(**built);

  // One slot per observatory, filled by whichever pool thread takes it; joined in input
  // order below.
  std::vector<Result<std::optional<std::vector<HorizonAccess>>>> found(
      observatories.size(), std::optional<std::vector<HorizonAccess>>());
  pool::parallel_for(observatories.size(), [&](std::size_t i) {
    auto site = observatories[i].get_ephemeris(start, end, min_duration);
    if (!site) {
      found[i] = std::move(site).take_error();
      return;
    }
    found[i] = get_horizon_accesses(satellite, *site, min_el, min_duration);
  });

  HorizonAccessReport report(start, end, min_el, min_duration);
  for (auto& accesses : found) {
    if (!accesses) return std::move(accesses).take_error();
    if (*accesses) report.accesses.insert(report.accesses.end(), (*accesses)->begin(), (*accesses)->end());
  }
  return Out(std::move(report));
}

}  // namespace orv
