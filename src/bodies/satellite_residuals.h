// A satellite's residuals, their RMS and its associations with observation collections,
// all from the propagated states (Satellite::exact_state_at_epoch: through the TLE, so a
// cached ephemeris never changes them; a satellite without one takes its cache's
// interpolated state where the cache covers the epoch).
#pragma once

#include <span>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/estimation/association/observation_association.h"
#include "src/estimation/observation/observation.h"
#include "src/estimation/observation_collection/observation_collection.h"
#include "src/estimation/residuals/observation_residual.h"
#include "src/lib/result.h"

namespace orv {

inline constexpr const char* kNoValidResiduals = "No valid residuals computed";

// The residual of each observation for which the satellite has a state, in observation
// order; kNoValidResiduals when there is none.
Result<std::vector<ObservationResidual>> get_residuals(const Satellite& satellite,
                                                       std::span<const Observation> observations);

// sqrt(sum of range^2 / n) over the n residuals of get_residuals (km), summed in
// observation order; kNoValidResiduals when there is none.
Result<double> get_rms(const Satellite& satellite, std::span<const Observation> observations);

// The best association of each collection with the satellite (the collection's
// get_association), the present ones in collection order.
std::vector<ObservationAssociation> get_associations(const Satellite& satellite,
                                                     std::span<const ObservationCollection> collections);

}  // namespace orv
