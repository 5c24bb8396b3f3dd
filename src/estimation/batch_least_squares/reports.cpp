// Residuals, RMS and covariance of the current estimate of BatchLeastSquares.
#include <cmath>
#include <limits>

#include "src/estimation/batch_least_squares/batch_least_squares.h"
#include "src/estimation/batch_least_squares/normal_equations.h"
#include "src/estimation/batch_least_squares/prediction.h"
#include "src/lib/thread_pool.h"

namespace orv {

namespace {

// The estimate's TLE; none without a TLE propagator.
const TLE* estimate_tle(const Satellite& satellite) {
  // The estimate needs both a propagator and a TLE inside it before the dereference below.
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
    // One failed propagation throws away every residual, so callers get either all observations or
    // none.
    if (!state) return {};
    out.emplace_back(observation.epoch(), get_residual_from_state(observation, *state));
  }
  return out;
}

std::optional<double> BatchLeastSquares::get_rms() const {
  // No observations gives NaN rather than none, which keeps it apart from a missing TLE or a
  // failed propagation.
  if (observations.empty()) return std::numeric_limits<double>::quiet_NaN();
  const TLE* tle = estimate_tle(current_estimate);
  if (tle == nullptr) return std::nullopt;
  double sum = 0.0;
  for (const auto& observation : observations) {
    auto state = tle->get_cartesian_state_at_epoch(observation.epoch());
    if (!state) return std::nullopt;
    // Only the range part of each residual enters this RMS.
    const double range = get_residual_from_state(observation, *state).range;
    sum += range * range;
  }
  return std::sqrt(sum / static_cast<double>(observations.size()));
}

std::optional<double> BatchLeastSquares::get_weighted_residual_rms() const {
  const auto sum = weighted_residual_sum();
  if (!sum) return std::nullopt;
  // With no observations the sum is (0, 0), so the result is 0/0, which is NaN.
  return std::sqrt(sum->first / static_cast<double>(sum->second));
}

std::optional<std::pair<double, std::size_t>> BatchLeastSquares::weighted_residual_sum() const {
  const std::size_t n = observations.size();
  // Per observation: sum of w_t dy_t^2 and the number of measurements; none when its
  // prediction fails.
  std::vector<std::optional<std::pair<double, std::size_t>>> blocks(n);
  // Each task writes only blocks[i], so the tasks never write the same element; the prediction
  // takes the library lock itself.
  pool::parallel_for(n, [&](std::size_t i) {
    const auto mw = observations[i].get_measurement_and_weight_vector();
    std::vector<double> dy;
    if (!bls::fill_predicted_vector(observations[i], current_estimate, dy)) return;
    if (dy.size() != mw.measurements.size()) return;
    for (std::size_t t = 0; t < dy.size(); ++t) dy[t] = mw.measurements[t] - dy[t];
    // The whole vector is passed as a single block, so only dy[0], the first measurement, is
    // wrapped.
    bls::wrap_right_ascension_residuals(dy, {0}, {dy.size()});
    double sum = 0.0;
    for (std::size_t t = 0; t < dy.size(); ++t) sum += dy[t] * mw.weights[t] * dy[t];
    blocks[i].emplace(sum, dy.size());
  });
  double sum = 0.0;
  std::size_t m = 0;
  for (const auto& block : blocks) {
    // Any observation whose prediction failed or whose size did not match makes the whole sum
    // unavailable.
    if (!block) return std::nullopt;
    sum += block->first;
    m += block->second;
  }
  return std::pair{sum, m};
}

std::optional<Covariance> BatchLeastSquares::get_covariance() const {
  const auto residuals = get_residuals();
  // The residuals are empty when there is no TLE, when a propagation fails, or when there are no
  // observations; each gives none.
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
  // The sum is divided by the count n rather than n - 1.
  for (double& v : covariance.matrix) v /= n;
  return covariance;
}

}  // namespace orv
