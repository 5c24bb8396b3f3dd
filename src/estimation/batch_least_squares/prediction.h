// The measurements a satellite predicts for an observation.
#pragma once

#include <vector>

#include "src/bodies/satellite.h"
#include "src/estimation/observation/observation.h"
#include "src/lib/result.h"

namespace orv::bls {

// Propagates the satellite's TLE to the observation epoch (its day count as given) and
// writes into `out` the observation's measurement vector as seen from its observer, entry
// for entry as Observation::get_measurement_and_weight_vector. `out` is replaced on success
// and untouched on failure. Errors: "Error propagating satellite <id> to
// <Epoch::to_iso of the epoch>: <libraries' last error message>" without a propagator or when
// the propagation fails; the topocentric conversion's text. Panic: a propagator without a
// TLE. Safe from any number of threads at once; it takes SAAL_BLS_LOCK itself where it
// needs it (reading the libraries' last error message after a failed propagation).
Status fill_predicted_vector(const Observation& observation, const Satellite& satellite, std::vector<double>& out);

}  // namespace orv::bls
