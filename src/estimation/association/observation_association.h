// ObservationAssociation: the claim that an observation belongs to a satellite, with the
// residual behind it and a confidence graded from the residual range.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/bodies/satellite_member.h"
#include "src/elements/cartesian_state.h"
#include "src/enums/association_confidence.h"
#include "src/estimation/association/confidence.h"
#include "src/estimation/observation/observation.h"
#include "src/estimation/residuals/observation_residual.h"

namespace orv {

struct ObservationAssociation {
  std::string observation_id;  // the observation's id when it was associated
  std::string satellite_id;    // the satellite's id, or the key it was found under
  ObservationResidual residual;
  AssociationConfidence confidence = AssociationConfidence::High;
};

// The association of the observation with a satellite at TEME state `teme_state` (at the
// observation epoch), named `satellite_id`, graded by `thresholds` (by default those of a
// single satellite, 5 / 50 / 500 km); none when the residual range grades to nothing.
std::optional<ObservationAssociation> get_association_from_state(
    const Observation& observation, const std::string& satellite_id, const CartesianState& teme_state,
    const ConfidenceThresholds& thresholds = kSingleSatelliteThresholds);

// The association with a satellite propagated through its TLE to the observation epoch
// (5 / 50 / 500 km, named by the satellite's own id); none without a propagator or when the
// propagation fails. Panic: a propagator without a TLE.
std::optional<ObservationAssociation> get_association(const Observation& observation, const Satellite& satellite);

// The associations with every member (1 / 10 / 100 km, each named by its member key), in
// member order. Members are propagated through their TLEs on the calling thread (members
// without a propagator, or whose propagation fails, are left out; their ephemeris caches
// are not consulted); the residuals are then computed on the data-parallel pool. Panic: a
// member whose propagator holds no TLE.
std::vector<ObservationAssociation> get_associations(const Observation& observation,
                                                     std::span<const SatelliteMember> members);

}  // namespace orv
