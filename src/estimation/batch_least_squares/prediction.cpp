/*
 * Predicts the measurement vector that a satellite gives for an observation by propagating it to
 * the observation epoch. On failure it reads the libraries' last error message under the shared
 * lock and builds the error text from it.
 */
#include "src/estimation/batch_least_squares/prediction.h"

#include <fmt/format.h>

#include "saal/src/lib.h"
#include "src/estimation/batch_least_squares/bls_lock.h"

namespace orv::bls {

Status fill_predicted_vector(const Observation& observation, const Satellite& satellite, std::vector<double>& out) {
  const auto state = satellite.get_state_at_epoch(observation.epoch());
  if (!state) {
    const std::string why = with_saal_bls_lock([] { return saal::get_last_error_message(); });
    return err(fmt::format("Error propagating satellite {} to {}: {}", satellite.id, observation.epoch().to_iso(), why));
  }
  return observation.fill_predicted_vector_from_state(*state, out);
}

}  // namespace orv::bls
