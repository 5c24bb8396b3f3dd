// Residuals, RMS and covariance of the current estimate of BatchLeastSquares.
#include <cmath>
#include <limits>

#include "src/estimation/batch_least_squares/batch_least_squares.h"

namespace orv {

namespace {

// The estimate's TLE; none without a TLE propagator.
const TLE* estimate_tle(const Satellite& satellite) {
  if (!satellite.propagator() || !satellite.propagator()->tle()) return nullptr;
  return &*satellite.propagator()->tle();
}

}  // namespace

std::vector<std::pair<Epoch, ObservationResidual>> BatchLeastSquares::get_residuals() const {
  std::vector<std::pair<Epoch, ObservationResidual>> out;
  const TLE* tle = estimate_tle(current_estimate);
  if (tle == nullptr) return out;
  out.reserve(observations.size());
  for (const auto& observation : observations) {
    auto state = tle->get_cartesian_state_at_epoch(observation.epoch());
    if (!state) return {};
    out.emplace_back(observation.epoch(), get_residual_from_state(observation, *state));
  }
  return out;
}

std::optional<double> BatchLeastSquares::get_rms() const {
  if (observations.empty()) return std::numeric_limits<double>::quiet_NaN();
  const TLE* tle = estimate_tle(current_estimate);
  if (tle == nullptr) return std::nullopt;
  double sum = 0.0;
  for (const auto& observation : observations) {
    auto state = tle->get_cartesian_state_at_epoch(observation.epoch());
    if (!state) return std::nullopt;
    const double range = get_residual_from_state(observation, *state).range;
    sum += range * range;
  }
  return std::sqrt(sum / static_cast<double>(observations.size()));
}

std::optional<Covariance> BatchLeastSquares::get_covariance() const {
  const auto residuals = get_residuals();
  if (residuals.empty()) return std::nullopt;
  Covariance covariance;
  covariance.covariance_type = CovarianceType::Relative;
  const double n = static_cast<double>(residuals.size());
  for (const auto& [epoch, r] : residuals) {
    const double x[6] = {r.radial,          r.in_track,          r.cross_track,
                         r.radial_velocity, r.in_track_velocity, r.cross_track_velocity};
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = 0; j < 6; ++j) covariance.matrix[i + 6 * j] += x[i] * x[j];
  }
  for (double& v : covariance.matrix) v /= n;
  return covariance;
}

}  // namespace orv
