/*
 * Builds member ephemerides and screening tracks on the pool, with units_of_work grouping members
 * by their TLE library key so that members sharing a key run one after the other inside one unit.
 * build_member_ephemerides checks the request first, writes each result into its member's index,
 * and then returns the first error in member order. cache_ephemeris, get_ephemeris and
 * member_ephemeris_list all rely on it and differ in what they keep: nothing, every keyed slot, or
 * only the members that got an ephemeris.
 */
#include "src/bodies/constellation_ephemerides.h"

#include <cstdint>
#include <unordered_map>

#include "src/bodies/ephemeris_grid.h"
#include "src/lib/thread_pool.h"

namespace orv {

namespace {

// The library key of a member's element set, or 0 (none) without a TLE.
std::int64_t library_key(const Satellite& satellite) {
  const auto& propagator = satellite.propagator();
  // 0 marks a member with no key, and such a member is never grouped with another.
  if (!propagator || !propagator->tle()) return 0;
  return propagator->tle()->key();
}

// Units of work: lists of member indices; members sharing a library key share a unit (in
// member order), every other member has one of its own. Units follow their first member.
std::vector<std::vector<std::size_t>> units_of_work(std::span<const MutableMember> members) {
  std::vector<std::vector<std::size_t>> units;
  std::unordered_map<std::int64_t, std::size_t> unit_of_key;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::int64_t key = library_key(*members[i].satellite);
    if (key == 0) {
      units.push_back({i});
      continue;
    }
    // emplace records a new unit index only the first time a key appears. For example, keys 7, 0,
    // 7 give units {0, 2} and {1}.
    const auto [it, inserted] = unit_of_key.emplace(key, units.size());
    if (inserted)
      units.push_back({i});
    else
      units[it->second].push_back(i);
  }
  return units;
}

}  // namespace

Result<std::vector<std::optional<Ephemeris>>> build_member_ephemerides(std::span<const MutableMember> members,
                                                                      const Epoch& start, const Epoch& end,
                                                                      const TimeSpan& step) {
  if (auto checked = check_grid_request(start, end, step, "Ephemeris"); !checked)
    return std::move(checked).take_error();
  const auto units = units_of_work(members);
  // The slots are indexed by member, so each unit writes only its own members' entries.
  std::vector<Result<std::optional<Ephemeris>>> built(members.size(), std::optional<Ephemeris>());
  pool::parallel_for(units.size(), [&](std::size_t u) {
    for (std::size_t i : units[u]) built[i] = members[i].satellite->get_ephemeris(start, end, step);
  });
  std::vector<std::optional<Ephemeris>> out;
  out.reserve(members.size());
  for (auto& b : built) {
    // All builds have already run. The first failing slot in member order decides the error,
    // whatever thread order produced it.
    if (!b) return std::move(b).take_error();
    out.push_back(std::move(*b));
  }
  return out;
}

std::vector<std::optional<ApproachTrack>> build_member_tracks(std::span<const MutableMember> members,
                                                              const GridEpochs& grid) {
  const auto units = units_of_work(members);
  std::vector<std::optional<ApproachTrack>> tracks(members.size());
  pool::parallel_for(units.size(), [&](std::size_t u) {
    for (std::size_t i : units[u]) tracks[i] = screening_track(*members[i].satellite, grid);
  });
  return tracks;
}

Status cache_ephemeris(Constellation& constellation, const Epoch& start, const Epoch& end, const TimeSpan& step) {
  const auto members = constellation.mutable_members();
  auto built = build_member_ephemerides(members, start, end, step);
  if (!built) return std::move(built).take_error();
  // Caches on the screening grid of their span are what the screening reports over that
  // span use as they are: what the reports derive from them is made now, once.
  auto screening = screening_grid(start, end);
  // A span the screening grid refuses is not an error here: the caches stay filled and only the
  // derived data are skipped.
  if (!screening) return {};
  pool::parallel_for(members.size(), [&](std::size_t i) {
    const auto& e = (*built)[i];
    if (!e) return;
    const auto on_grid = members[i].satellite->cache_on_grid(*screening, true);
    // The derived data are made only when the member's cache on the screening grid is the
    // ephemeris just built. The returned track is discarded, and the call is kept for what
    // approach_track stores with the ephemeris.
    if (on_grid && on_grid->same_body(*e)) (void)approach_track(*members[i].satellite, *e);
  });
  return {};
}

Result<Keyed<std::optional<Ephemeris>>> get_ephemeris(Constellation& constellation, const Epoch& start,
                                                      const Epoch& end, const TimeSpan& step) {
  const auto members = constellation.mutable_members();
  auto built = build_member_ephemerides(members, start, end, step);
  if (!built) return std::move(built).take_error();
  Keyed<std::optional<Ephemeris>> out;
  out.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) out.emplace_back(*members[i].key, std::move((*built)[i]));
  return out;
}

Result<std::vector<MemberEphemeris>> member_ephemeris_list(Constellation& constellation, const Epoch& start,
                                                           const Epoch& end, const TimeSpan& step) {
  const auto members = constellation.mutable_members();
  auto built = build_member_ephemerides(members, start, end, step);
  if (!built) return std::move(built).take_error();
  std::vector<MemberEphemeris> out;
  out.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i)
    if ((*built)[i]) out.push_back(MemberEphemeris{members[i].key, members[i].satellite, std::move(*(*built)[i])});
  return out;
}

}  // namespace orv
