// Ephemerides of every member of a constellation, built through each member's own cache
// (Satellite::get_ephemeris: the cached ephemeris when it covers [start, end], whatever its
// step, else a new one on the grid of ephemeris_grid.h, which then replaces the cache).
//
// The builds run on the process-wide pool. Members that share one library key (copies of
// one satellite held under several keys) form one unit of work and are built one after
// the other inside it: a build ends by reloading the key's SGP4 state, which a propagation
// of the same key on another thread must not meet. Every other member is a unit of its
// own. Results follow member order whatever the thread count.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/bodies/approach_tracks.h"
#include "src/bodies/constellation.h"
#include "src/bodies/grid_epochs.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

// One member with the ephemeris built for it (shared with the member's cache).
struct MemberEphemeris {
  const std::string* key;
  Satellite* satellite;
  Ephemeris ephemeris;
};

// Builds (or reuses) the ephemeris of every given member over [start, end] with `step`;
// result i belongs to members[i]: none where the member has no propagator or a state
// cannot be propagated (Satellite::get_ephemeris).
// Error text: an epoch that is not finite, a step that is not a positive number of days or
// an empty span (checked before anything is built, so an empty list fails alike);
// otherwise the first member error in member order (a grid of too many epochs).
Result<std::vector<std::optional<Ephemeris>>> build_member_ephemerides(std::span<const MutableMember> members,
                                                                      const Epoch& start, const Epoch& end,
                                                                      const TimeSpan& step);

// The screening track of every given member on `grid` (approach_tracks.h: a member's
// cache is used or written as screening_track says); result i belongs to members[i], none
// where the member has none. Built on the pool in the units of work above.
std::vector<std::optional<ApproachTrack>> build_member_tracks(std::span<const MutableMember> members,
                                                              const GridEpochs& grid);

// Fills every member's cache over [start, end] with `step`. Where that is the screening
// grid of [start, end] (approach_tracks.h), what the screening reports derive from each
// cache (error estimate, radius band) is made too, so that no report has to.
Status cache_ephemeris(Constellation& constellation, const Epoch& start, const Epoch& end, const TimeSpan& step);

// Every member's ephemeris (the one it now caches), or none where it could not be built.
Result<Keyed<std::optional<Ephemeris>>> get_ephemeris(Constellation& constellation, const Epoch& start,
                                                      const Epoch& end, const TimeSpan& step);

// The members that have an ephemeris over [start, end] with `step`, each paired with it,
// in member order (members without one are left out).
Result<std::vector<MemberEphemeris>> member_ephemeris_list(Constellation& constellation, const Epoch& start,
                                                           const Epoch& end, const TimeSpan& step);

}  // namespace orv
