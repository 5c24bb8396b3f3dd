#include "src/bodies/constellation_reports.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "src/bodies/approach_tracks.h"
#include "src/bodies/constellation_ephemerides.h"
#include "src/bodies/constellation_screening.h"
#include "src/bodies/satellite_reports.h"
#include "src/elements/ephemeris/radius_band.h"
#include "src/events/close_approach_search.h"
#include "src/events/horizon_access_search.h"
#include "src/events/maneuver_search.h"
#include "src/lib/thread_pool.h"

namespace orv {

namespace {

// A tile of the pair loops: kPrimaryBlock primaries i by kPairBlock partners j.
constexpr std::size_t kPrimaryBlock = 16;
constexpr std::size_t kPairBlock = 256;

TimeSpan screening_step() { return TimeSpan::from_days(kScreeningStepDays); }

// search(i) for i in [0, n) on the pool; the present results in index order, or the first
// error in index order.
template <class T, class Search>
Result<std::vector<T>> gather(std::size_t n, Search&& search) {
  std::vector<Result<std::optional<T>>> found(n, std::optional<T>());
  pool::parallel_for(n, [&](std::size_t i) { found[i] = search(i); });
  std::vector<T> out;
  for (auto& f : found) {
    if (!f) return std::move(f).take_error();
    if (*f) out.push_back(std::move(**f));
  }
  return out;
}

// What one unit of work found, in partner order, and the first error it met.
template <class T>
struct Found {
  std::vector<T> records;
  std::optional<Error> error;
};

template <class T>
void append(Found<T>& into, Found<T>& part) {
  if (into.error) return;
  if (part.error) {
    into.error = std::move(part.error);
    return;
  }
  for (auto& r : part.records) into.records.push_back(std::move(r));
}

// Every unordered pair (i, j), i < j < n: when keep(i, j), search(i, j) -> Result<optional<T>>.
// The pairs are cut into tiles of kPrimaryBlock primaries by kPairBlock partners; the loop
// over primary blocks and, inside it, the loop over partner blocks run on the pool, and a
// tile visits its partners in turn against all its primaries (their data stays in cache).
// Results are joined in (i, j) order, and the first error in that order wins.
template <class T, class Keep, class Search>
Result<std::vector<T>> search_pairs(std::size_t n, Keep&& keep, Search&& search) {
  std::vector<Found<T>> per_primary(n);
  const std::size_t primary_blocks = (n + kPrimaryBlock - 1) / kPrimaryBlock;
  pool::parallel_for(primary_blocks, [&](std::size_t ib) {
    const std::size_t i0 = ib * kPrimaryBlock, i1 = std::min(n, i0 + kPrimaryBlock);
    const std::size_t first_partner = i0 + 1;
    const std::size_t partner_blocks = n > first_partner ? (n - first_partner + kPairBlock - 1) / kPairBlock : 0;
    // tiles[jb][i - i0]: what primary i found among the partners of block jb.
    std::vector<std::vector<Found<T>>> tiles(partner_blocks, std::vector<Found<T>>(i1 - i0));
    pool::parallel_for(partner_blocks, [&](std::size_t jb) {
      auto& tile = tiles[jb];
      const std::size_t j0 = first_partner + jb * kPairBlock, j1 = std::min(n, j0 + kPairBlock);
      for (std::size_t j = j0; j < j1; ++j) {
        for (std::size_t i = i0; i < std::min(i1, j); ++i) {
          Found<T>& out = tile[i - i0];
          if (out.error || !keep(i, j)) continue;
          auto r = search(i, j);
          if (!r)
            out.error = std::move(r).take_error();
          else if (*r)
            out.records.push_back(std::move(**r));
        }
      }
    });
    for (std::size_t i = i0; i < i1; ++i)
      for (auto& tile : tiles) append(per_primary[i], tile[i - i0]);
  });
  Found<T> all;
  for (auto& part : per_primary) append(all, part);
  if (all.error) return std::move(*all.error);
  return std::move(all.records);
}

std::vector<Ephemeris> ephemerides_of(const std::vector<MemberEphemeris>& list) {
  std::vector<Ephemeris> out;
  out.reserve(list.size());
  for (const auto& m : list) out.push_back(m.ephemeris);
  return out;
}

}  // namespace

Result<CloseApproachReport> get_ca_report_vs_one(Constellation& constellation, Satellite& target, const Epoch& start,
                                                 const Epoch& end, double distance_threshold) {
  CloseApproachReport report(start, end, distance_threshold);
  auto built = target.get_ephemeris(start, end, screening_step());
  if (!built) return std::move(built).take_error();
  if (!*built) return report;
  const Ephemeris primary = std::move(**built);

  // Copies of the candidates: their new ephemerides are cached in the copies only.
  std::vector<Satellite> copies;
  std::vector<const std::string*> keys;
  if (target.keplerian_state()) {
    for (const SatelliteMember& m : constellation.members()) {
      const Satellite& s = *m.satellite;
      if (!s.keplerian_state() || s.id == target.id) continue;
      copies.push_back(s);
      keys.push_back(m.key);
    }
  }
  std::vector<MutableMember> candidates;
  candidates.reserve(copies.size());
  for (std::size_t i = 0; i < copies.size(); ++i) candidates.push_back(MutableMember{keys[i], &copies[i]});
  auto secondaries = build_member_ephemerides(candidates, start, end, screening_step());
  if (!secondaries) return std::move(secondaries).take_error();

  const ApproachTrack primary_track = approach_track(target, primary);
  auto found = gather<CloseApproach>(secondaries->size(), [&](std::size_t i) -> Result<std::optional<CloseApproach>> {
    const auto& secondary = (*secondaries)[i];
    if (!secondary) return std::optional<CloseApproach>();
    const ApproachTrack track = approach_track(copies[i], *secondary);
    if (radius_bands_apart(primary_track.band, track.band, distance_threshold)) return std::optional<CloseApproach>();
    return get_close_approach(primary_track, track, distance_threshold);
  });
  if (!found) return std::move(found).take_error();
  report.close_approaches = std::move(*found);
  return report;
}

Result<CloseApproachReport> get_ca_report_vs_many(Constellation& constellation, const Epoch& start, const Epoch& end,
                                                  double distance_threshold) {
  auto list = member_ephemeris_list(constellation, start, end, screening_step());
  if (!list) return std::move(list).take_error();
  const std::size_t n = list->size();

  // Members without elements take no part.
  std::vector<char> has_elements(n, 0);
  for (std::size_t i = 0; i < n; ++i) has_elements[i] = (*list)[i].satellite->keplerian_state() ? 1 : 0;
  // Every member's track: its ephemeris with the error estimate (or as it is, where the
  // member's propagator no longer reproduces it).
  std::vector<std::optional<ApproachTrack>> tracks(n);
  pool::parallel_for(n, [&](std::size_t i) { tracks[i] = approach_track(*(*list)[i].satellite, (*list)[i].ephemeris); });
  std::vector<Ephemeris> ephemerides;
  std::vector<const InterpolationError*> errors(n);
  ephemerides.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    ephemerides.push_back(tracks[i]->track.ephemeris);
    errors[i] = &tracks[i]->track.error;
  }
  const ApproachFilter filter(ephemerides, errors);

  auto keep = [&](std::size_t i, std::size_t j) {
    if (!has_elements[i] || !has_elements[j]) return false;
    if (radius_bands_apart(tracks[i]->band, tracks[j]->band, distance_threshold)) return false;
    return filter.may_approach(i, j, distance_threshold);
  };
  auto search = [&](std::size_t i, std::size_t j) {
    return get_close_approach(*tracks[i], *tracks[j], distance_threshold);
  };
  auto found = search_pairs<CloseApproach>(n, keep, search);
  if (!found) return std::move(found).take_error();
  CloseApproachReport report(start, end, distance_threshold);
  report.close_approaches = std::move(*found);
  return report;
}

Result<ProximityReport> get_proximity_report_vs_one(Constellation& constellation, Satellite& target,
                                                    const Epoch& start, const Epoch& end, double distance_threshold) {
  ProximityReport report(start, end, distance_threshold);
  auto built = target.get_ephemeris(start, end, screening_step());
  if (!built) return std::move(built).take_error();
  if (!*built) return report;
  const Ephemeris primary = std::move(**built);
  auto list = member_ephemeris_list(constellation, start, end, screening_step());
  if (!list) return std::move(list).take_error();
  auto found = gather<ProximityEvent>(list->size(), [&](std::size_t i) {
    return get_proximity_event(primary, (*list)[i].ephemeris, distance_threshold);
  });
  if (!found) return std::move(found).take_error();
  report.events = std::move(*found);
  return report;
}

Result<ProximityReport> get_proximity_report_vs_many(Constellation& constellation, const Epoch& start,
                                                     const Epoch& end, double distance_threshold) {
  auto list = member_ephemeris_list(constellation, start, end, screening_step());
  if (!list) return std::move(list).take_error();
  const std::vector<Ephemeris> ephemerides = ephemerides_of(*list);
  auto found = search_pairs<ProximityEvent>(
      ephemerides.size(), [](std::size_t, std::size_t) { return true; },
      [&](std::size_t i, std::size_t j) {
        return get_proximity_event(ephemerides[i], ephemerides[j], distance_threshold);
      });
  if (!found) return std::move(found).take_error();
  ProximityReport report(start, end, distance_threshold);
  report.events = std::move(*found);
  return report;
}

Result<HorizonAccessReport> get_horizon_access_report(Constellation& constellation, const Observatory& site,
                                                      const Epoch& start, const Epoch& end, double min_el,
                                                      const TimeSpan& min_duration) {
  if (!(min_duration.in_days() > 0.0))
    return err(fmt::format("Access report minimum duration must be a positive number of days, got {}",
                           min_duration.in_days()));
  const TimeSpan step = TimeSpan::from_days(kAccessStepFactor * min_duration.in_days());
  auto list = member_ephemeris_list(constellation, start, end, step);
  if (!list) return std::move(list).take_error();
  auto sensor = site.get_ephemeris(start, end, step);
  if (!sensor) return std::move(sensor).take_error();
  auto found = gather<std::vector<HorizonAccess>>(list->size(), [&](std::size_t i) {
    return get_horizon_accesses((*list)[i].ephemeris, *sensor, min_el, min_duration);
  });
  if (!found) return std::move(found).take_error();
  HorizonAccessReport report(start, end, min_el, min_duration);
  for (auto& accesses : *found)
    report.accesses.insert(report.accesses.end(), accesses.begin(), accesses.end());
  return report;
}

Result<ManeuverReport> get_maneuver_events(Constellation& constellation, Constellation& future, const Epoch& start,
                                           const Epoch& end, double distance_threshold, double velocity_threshold) {
  auto current = member_ephemeris_list(constellation, start, end, screening_step());
  if (!current) return std::move(current).take_error();
  auto later = member_ephemeris_list(future, start, end, screening_step());
  if (!later) return std::move(later).take_error();
  std::unordered_map<std::string_view, const Ephemeris*> later_by_key;
  for (const auto& m : *later) later_by_key.emplace(*m.key, &m.ephemeris);

  auto found = gather<ManeuverEvent>(current->size(), [&](std::size_t i) -> Result<std::optional<ManeuverEvent>> {
    const auto it = later_by_key.find(*(*current)[i].key);
    if (it == later_by_key.end()) return std::optional<ManeuverEvent>();
    return get_maneuver_event((*current)[i].ephemeris, *it->second, distance_threshold, velocity_threshold);
  });
  if (!found) return std::move(found).take_error();
  ManeuverReport report(start, end, distance_threshold, velocity_threshold);
  report.maneuvers = std::move(*found);
  return report;
}

}  // namespace orv
