// Association of an observation collection (one sensor, one instant) with satellites: the
// visibility test through the collection's field of view, the best association with one
// satellite, and the report that matches the collection's observations with a set of
// satellites greedily, one observation per satellite and one satellite per observation,
// best confidence first and closest first.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/bodies/satellite_member.h"
#include "src/estimation/association/observation_association.h"
#include "src/estimation/observation/observation.h"
#include "src/estimation/observation_collection/observation_collection.h"

namespace orv {

struct CollectionAssociationReport {
  std::string collection_id;                          // id of the collection that produced it
  std::vector<Observation> orphan_observations;       // not associated, in collection order
  std::vector<ObservationAssociation> associations;   // in the order they were accepted
  std::vector<std::string> moving_satellite_ids;      // accepted at Medium or Low, no repeats
};

// Whether the satellite, propagated through its TLE to the collection epoch, lies within
// the collection's field of view (ObservationCollection::is_position_visible). False
// without a propagator or when the propagation fails. Panic: a propagator without a TLE.
bool get_visibility(const ObservationCollection& collection, const Satellite& satellite);

// The association with the smallest residual range (the first one on ties) among the
// associations of the collection's observations with a visible satellite (5 / 50 / 500
// km); none when the satellite is not visible or no observation associates.
std::optional<ObservationAssociation> get_association(const ObservationCollection& collection,
                                                      const Satellite& satellite);

// The association report of the collection against `members` (5 / 50 / 500 km):
//   1. Visible members: the member's state at the collection epoch from its ephemeris
//      cache when the cache covers the epoch, else from its TLE; a member without a state,
//      or outside the field of view, takes no part.
//   2. Candidates, per observation in collection order: the visible member whose key is
//      the observation's observed satellite id first, then the other visible members in
//      member order; each graded pair is a candidate named by the member key.
//   3. Passes for High, Medium and Low: the pass's candidates whose observation id and
//      member key are both still free, stably sorted by residual range, are accepted in
//      that order while both stay free. Keys accepted at Medium or Low are moving.
//   4. Observations whose id was not taken are the orphans.
// Panic: a member whose propagator holds no TLE (when its cache does not serve).
CollectionAssociationReport get_association_report(const ObservationCollection& collection,
                                                   std::span<const SatelliteMember> members);

}  // namespace orv
