/*
 * Builds the constellation reports on the process-wide pool. Each report makes the window's
 * screening grid, lays the members (and the target) on it as approach tracks, then runs one search
 * per member (gather) or per unordered pair (search_pairs). Both helpers store results by index
 * and join them afterwards in index order, so the output does not depend on scheduling, and the
 * first error in index order is the one returned. Grid errors return before any track is built.
 */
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
#include "src/events/maneuver_search.h"
#include "src/events/propagated_proximity.h"
#include "src/lib/thread_pool.h"

namespace orv {

namespace {

// A tile of the pair loops: kPrimaryBlock primaries i by kPairBlock partners j.
constexpr std::size_t kPrimaryBlock = 16;
constexpr std::size_t kPairBlock = 256;

// search(i) for i in [0, n) on the pool; the present results in index order, or the first
// error in index order.
template <class T, class Search>
Result<std::vector<T>> gather(std::size_t n, Search&& search) {
  // Every slot starts as an empty success, and each index writes only its own slot, so the
  // parallel writes need no lock.
  std::vector<Result<std::optional<T>>> found(n, std::optional<T>());
  pool::parallel_for(n, [&](std::size_t i) { found[i] = search(i); });
  std::vector<T> out;
  for (auto& f : found) {
    // The first error by index wins, not the first to happen in time; results after it are
    // dropped.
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

// The first error sticks: once `into` holds one, later parts are ignored, and a part carrying an
// error contributes none of its records.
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
  // One Found per primary, written only by the task of that primary's block, so block tasks touch
  // disjoint entries.
  std::vector<Found<T>> per_primary(n);
  // Ceiling division: n = 40 gives 3 primary blocks (0..15, 16..31, 32..39).
  const std::size_t primary_blocks = (n + kPrimaryBlock - 1) / kPrimaryBlock;
  pool::parallel_for(primary_blocks, [&](std::size_t ib) {
    const std::size_t i0 = ib * kPrimaryBlock, i1 = std::min(n, i0 + kPrimaryBlock);
    const std::size_t first_partner = i0 + 1;
    // For n = 1000 and block 0, partners 1..999 make (999 + 255) / 256 = 4 blocks: 1..256,
    // 257..512, 513..768 and 769..999. When i0 + 1 >= n there are none.
    const std::size_t partner_blocks = n > first_partner ? (n - first_partner + kPairBlock - 1) / kPairBlock : 0;
    // tiles[jb][i - i0]: what primary i found among the partners of block jb.
    std::vector<std::vector<Found<T>>> tiles(partner_blocks, std::vector<Found<T>>(i1 - i0));
    // Each partner block writes only tiles[jb], so the tiles of one primary block fill
    // concurrently without sharing.
    pool::parallel_for(partner_blocks, [&](std::size_t jb) {
      auto& tile = tiles[jb];
      const std::size_t j0 = first_partner + jb * kPairBlock, j1 = std::min(n, j0 + kPairBlock);
      for (std::size_t j = j0; j < j1; ++j) {
        // Only primaries below the partner are taken, so each unordered pair is visited once. For
        // example, partner j = 5 in the block with i0 = 0 meets primaries 0..4.
        for (std::size_t i = i0; i < std::min(i1, j); ++i) {
          Found<T>& out = tile[i - i0];
          // After a primary's first error in this tile, its remaining partners are skipped: append
          // would discard whatever they found.
          if (out.error || !keep(i, j)) continue;
          auto r = search(i, j);
          if (!r)
            out.error = std::move(r).take_error();
          else if (*r)
            out.records.push_back(std::move(**r));
        }
      }
    });
    // Tiles are appended in partner-block order, so primary i's records end up in j order.
    for (std::size_t i = i0; i < i1; ++i)
      for (auto& tile : tiles) append(per_primary[i], tile[i - i0]);
  });
  Found<T> all;
  // Concatenating primaries in index order yields (i, j) order overall.
  for (auto& part : per_primary) append(all, part);
  if (all.error) return std::move(*all.error);
  return std::move(all.records);
}

// The tracks of every member on the grid (members' caches used or written), with the
// members that have one, in member order.
struct MemberTracks {
  std::vector<MutableMember> members;
  std::vector<ApproachTrack> tracks;
};

// build_member_tracks returns one optional track per member. Members without one are dropped, so
// indices into the result match the constellation's order only when every member has a track.
MemberTracks member_tracks(std::span<const MutableMember> members, const GridEpochs& grid) {
  auto built = build_member_tracks(members, grid);
  MemberTracks out;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!built[i]) continue;
    out.members.push_back(members[i]);
    out.tracks.push_back(std::move(*built[i]));
  }
  return out;
}

}  // namespace

// Grid errors are returned. A target with no track, or without elements, gives the empty report.
Result<CloseApproachReport> get_ca_report_vs_one(Constellation& constellation, Satellite& target, const Epoch& start,
                                                 const Epoch& end, double distance_threshold) {
  CloseApproachReport report(start, end, distance_threshold);
  auto grid = screening_grid(start, end);
  if (!grid) return std::move(grid).take_error();
  const auto primary = screening_track(target, *grid);
  if (!primary || !target.keplerian_state()) return report;

  // Copies of the candidates: their new ephemerides are cached in the copies only.
  std::vector<Satellite> copies;
  // The keys point at the constellation's key strings, and the copies keep candidates' cache
  // writes away from the members.
  std::vector<const std::string*> keys;
  for (const SatelliteMember& m : constellation.members()) {
    const Satellite& s = *m.satellite;
    if (!s.keplerian_state() || s.id == target.id) continue;
    copies.push_back(s);
    keys.push_back(m.key);
  }
  std::vector<MutableMember> candidates;
  candidates.reserve(copies.size());
  // Pointers into `copies` are taken only after it stops growing; taken inside the first loop, a
  // reallocation would leave them dangling.
  for (std::size_t i = 0; i < copies.size(); ++i) candidates.push_back(MutableMember{keys[i], &copies[i]});
  const auto tracks = build_member_tracks(candidates, *grid);

  auto found = gather<CloseApproach>(tracks.size(), [&](std::size_t i) -> Result<std::optional<CloseApproach>> {
    const auto& track = tracks[i];
    // A missing track or distant radius bands give an empty optional, which gather drops without
    // searching.
    if (!track || radius_bands_apart(primary->band, track->band, distance_threshold))
      return std::optional<CloseApproach>();
    return get_close_approach(*primary, *track, distance_threshold);
  });
  if (!found) return std::move(found).take_error();
  report.close_approaches = std::move(*found);
  return report;
}

Result<CloseApproachReport> get_ca_report_vs_many(Constellation& constellation, const Epoch& start, const Epoch& end,
                                                  double distance_threshold) {
  auto grid = screening_grid(start, end);
  if (!grid) return std::move(grid).take_error();
  const MemberTracks list = member_tracks(constellation.mutable_members(), *grid);
  const std::size_t n = list.members.size();
  const auto& tracks = list.tracks;

  // Members without elements take no part.
  std::vector<char> has_elements(n, 0);
  // Indexed like `list`, the members with tracks, which is also the index space of the filter and
  // of search_pairs.
  for (std::size_t i = 0; i < n; ++i) has_elements[i] = list.members[i].satellite->keplerian_state() ? 1 : 0;
  std::vector<Ephemeris> ephemerides;
  std::vector<const InterpolationError*> errors(n);
  ephemerides.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The filter snapshots these ephemerides in its constructor. The error pointers refer into
    // `tracks`, which outlives the filter within this call.
    ephemerides.push_back(tracks[i].track.ephemeris);
    errors[i] = &tracks[i].track.error;
  }
  const ApproachFilter filter(ephemerides, errors);

  // Cheapest tests first: elements, then radius bands, then the control-point filter, which may
  // take read locks and subdivide intervals.
  auto keep = [&](std::size_t i, std::size_t j) {
    if (!has_elements[i] || !has_elements[j]) return false;
    if (radius_bands_apart(tracks[i].band, tracks[j].band, distance_threshold)) return false;
    return filter.may_approach(i, j, distance_threshold);
  };
  auto search = [&](std::size_t i, std::size_t j) {
    return get_close_approach(tracks[i], tracks[j], distance_threshold);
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
  auto grid = screening_grid(start, end);
  if (!grid) return std::move(grid).take_error();
  const auto primary = screening_track(target, *grid);
  if (!primary) return report;
  const MemberTracks list = member_tracks(constellation.mutable_members(), *grid);
  // Unlike the close-approach report against one, members are used directly (their caches may be
  // written), and no member is excluded for sharing the target's id.
  auto found = gather<ProximityEvent>(list.tracks.size(), [&](std::size_t i) -> Result<std::optional<ProximityEvent>> {
    const ApproachTrack& track = list.tracks[i];
    if (radius_bands_apart(primary->band, track.band, distance_threshold) ||
        apart_at_first_state(*primary, track, distance_threshold))
      return std::optional<ProximityEvent>();
    return get_propagated_proximity_event(primary->track, track.track, distance_threshold);
  });
  if (!found) return std::move(found).take_error();
  report.events = std::move(*found);
  return report;
}

Result<ProximityReport> get_proximity_report_vs_many(Constellation& constellation, const Epoch& start,
                                                     const Epoch& end, double distance_threshold) {
  auto grid = screening_grid(start, end);
  if (!grid) return std::move(grid).take_error();
  const MemberTracks list = member_tracks(constellation.mutable_members(), *grid);
  const auto& tracks = list.tracks;
  auto found = search_pairs<ProximityEvent>(
      tracks.size(),
      [&](std::size_t i, std::size_t j) {
        // The check at the first state comes before the radius-band test; either one rejecting the
        // pair skips the propagated search.
        return !apart_at_first_state(tracks[i], tracks[j], distance_threshold) &&
               !radius_bands_apart(tracks[i].band, tracks[j].band, distance_threshold);
      },
      [&](std::size_t i, std::size_t j) {
        return get_propagated_proximity_event(tracks[i].track, tracks[j].track, distance_threshold);
      });
  if (!found) return std::move(found).take_error();
  ProximityReport report(start, end, distance_threshold);
  report.events = std::move(*found);
  return report;
}

Result<HorizonAccessReport> get_horizon_access_report(Constellation& constellation, const Observatory& site,
                                                      const Epoch& start, const Epoch& end, double min_el,
                                                      const TimeSpan& min_duration) {
  // The request is validated before any member is propagated, so a bad span or duration fails even
  // for an empty constellation.
  if (auto checked = check_access_request(start, end, min_duration); !checked) return std::move(checked).take_error();
  // A local copy of the member list, read by index from the pool's threads.
  const std::vector<SatelliteMember> members = constellation.members();
  auto found = gather<std::vector<HorizonAccess>>(
      members.size(), [&](std::size_t i) -> Result<std::optional<std::vector<HorizonAccess>>> {
        const Satellite& s = *members[i].satellite;
        // Members that cannot be propagated, or that give no state at start, yield an empty
        // optional and are skipped rather than failing the report.
        if (!s.propagator() || !s.get_state_at_epoch(start)) return std::optional<std::vector<HorizonAccess>>();
        auto accesses = get_site_accesses(s, site, start, end, min_el, min_duration);
        if (!accesses) return std::move(accesses).take_error();
        return std::optional<std::vector<HorizonAccess>>(std::move(*accesses));
      });
  if (!found) return std::move(found).take_error();
  HorizonAccessReport report(start, end, min_el, min_duration);
  // Each member's accesses are concatenated in member order, keeping each member's internal order.
  for (auto& accesses : *found)
    report.accesses.insert(report.accesses.end(), accesses.begin(), accesses.end());
  return report;
}

Result<ManeuverReport> get_maneuver_events(Constellation& constellation, Constellation& future, const Epoch& start,
                                           const Epoch& end, double distance_threshold, double velocity_threshold) {
  auto grid = screening_grid(start, end);
  if (!grid) return std::move(grid).take_error();
  const MemberTracks current = member_tracks(constellation.mutable_members(), *grid);
  const MemberTracks later = member_tracks(future.mutable_members(), *grid);
  // Keys are views into the key strings of `later.members`, which outlive the map within this
  // call.
  std::unordered_map<std::string_view, const ApproachTrack*> later_by_key;
  // emplace keeps the first track when a key repeats in `future`.
  for (std::size_t i = 0; i < later.members.size(); ++i) later_by_key.emplace(*later.members[i].key, &later.tracks[i]);

  auto found = gather<ManeuverEvent>(current.tracks.size(), [&](std::size_t i) -> Result<std::optional<ManeuverEvent>> {
    // A current member with no counterpart under the same key yields nothing. Pairing is by key,
    // not by satellite id.
    const auto it = later_by_key.find(*current.members[i].key);
    if (it == later_by_key.end()) return std::optional<ManeuverEvent>();
    return get_propagated_maneuver_event(current.tracks[i].track, it->second->track, distance_threshold,
                                         velocity_threshold);
  });
  if (!found) return std::move(found).take_error();
  ManeuverReport report(start, end, distance_threshold, velocity_threshold);
  report.maneuvers = std::move(*found);
  return report;
}

}  // namespace orv
