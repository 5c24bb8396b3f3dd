/*
 * Compares a satellite's states with observations. Residuals are taken only at observation epochs
 * where exact_state_at_epoch yields a state, and the RMS uses the range component of those
 * residuals. Associations are gathered per collection and never fail as a whole.
 */
#include "src/bodies/satellite_residuals.h"

#include <cmath>

#include "src/estimation/association/collection_association.h"

namespace orv {

Result<std::vector<ObservationResidual>> get_residuals(const Satellite& satellite,
                                                       std::span<const Observation> observations) {
  std::vector<ObservationResidual> out;
  out.reserve(observations.size());
  for (const Observation& o : observations) {
    // Observations at epochs without a state are skipped, so the output can be shorter than the
    // input and its indices need not match.
    if (auto state = satellite.exact_state_at_epoch(o.epoch())) out.push_back(get_residual_from_state(o, *state));
  }
  if (out.empty()) return err(kNoValidResiduals);
  return out;
}

Result<double> get_rms(const Satellite& satellite, std::span<const Observation> observations) {
  auto residuals = get_residuals(satellite, observations);
  if (!residuals) return std::move(residuals).take_error();
  double sum = 0.0;
  for (const ObservationResidual& r : *residuals) sum += r.range * r.range;
  // Here n is at least 1, since get_residuals refuses an empty result. Ranges of 3 and 4 km give
  // sqrt(25 / 2) ≈ 3.54 km.
  return std::sqrt(sum / static_cast<double>(residuals->size()));
}

std::vector<ObservationAssociation> get_associations(const Satellite& satellite,
                                                     std::span<const ObservationCollection> collections) {
  std::vector<ObservationAssociation> out;
  for (const ObservationCollection& c : collections)
    if (auto a = get_association(c, satellite)) out.push_back(std::move(*a));
  return out;
}

}  // namespace orv
