// One differential-correction step of BatchLeastSquares: predictions, finite-difference
// Jacobian, normal equations, convergence test and correction.
#include <fmt/format.h>

#include <cmath>

#include "src/bodies/satellite_estimation.h"
#include "src/estimation/batch_least_squares/batch_least_squares.h"
#include "src/estimation/batch_least_squares/diagnostics.h"
#include "src/estimation/batch_least_squares/normal_equations.h"
#include "src/estimation/batch_least_squares/prediction.h"
#include "src/lib/float_text.h"
#include "src/lib/log.h"
#include "src/lib/thread_pool.h"

namespace orv {

namespace {

constexpr const char* kLengthMismatch = "Predicted measurement length mismatch";
// The largest change of weighted RMS between two successive iterations that counts as converging,
// checked in compute_delta_x.
constexpr double kConvergenceTolerance = 0.001;

// Start offsets of the measurement blocks.
std::vector<std::size_t> block_offsets(const std::vector<std::size_t>& sizes) {
  // Each offset is the sum of the sizes before it. For example, sizes {2, 1, 2} give offsets {0,
  // 2, 3}, each the start of one observation's block in the stacked measurement vector.
  std::vector<std::size_t> offsets(sizes.size());
  std::size_t at = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    offsets[i] = at;
    at += sizes[i];
  }
  return offsets;
}

}  // namespace

Status BatchLeastSquares::predict_all() {
  const std::size_t n = observations.size();
  // Uses the stacked measurements that compute_delta_x builds before calling here. Their length
  // fixes the size of the predicted vector.
  const std::size_t m = caches_.measurements->size();
  auto& buffers = caches_.observation_predictions;
  // The per-observation buffers and the stacked vector are kept across iterations and rebuilt only
  // when their counts change.
  if (!buffers || buffers->size() != n) buffers.emplace(n);
  auto& predicted = caches_.predicted;
  if (!predicted || predicted->size() != m) predicted.emplace(m, 0.0);

  const bool tracing = bls::tracing_enabled();
  // Each task writes only its own status slot, so no lock is needed. After the join, the first
  // failure in observation order is returned.
  std::vector<Status> results(n);
  pool::parallel_for(n, [&](std::size_t i) {
    const Observation& observation = observations[i];
    if (tracing)
      bls::write_line(fmt::format("[tid={}] BLS predicted start idx={} ob_id={} sat_id={}", bls::thread_id_text(), i,
                                  observation.id(), current_estimate.id));
    results[i] = bls::fill_predicted_vector(observation, current_estimate, (*buffers)[i]);
    if (tracing)
      bls::write_line(fmt::format("[tid={}] BLS predicted end idx={} ob_id={} sat_id={} ok={}", bls::thread_id_text(),
                                  i, observation.id(), current_estimate.id, results[i].ok()));
  });
  for (auto& r : results)
    if (!r) return r;
  // The hold change of the nominal estimate is cached because fill_jacobian differences each
  // perturbed satellite's change against it.
  if (radial_hold_) {
    auto change = radial_hold_->change(current_estimate);
    if (!change) return std::move(change).take_error();
    caches_.hold_change = *change;
  }

  std::size_t at = 0;
  for (const auto& buffer : *buffers) {
    // Blocks are copied in observation order. A total that would run past m stops with the length
    // error before any write beyond the end.
    if (at + buffer.size() > m) return err(kLengthMismatch);
    std::copy(buffer.begin(), buffer.end(), predicted->begin() + static_cast<std::ptrdiff_t>(at));
    at += buffer.size();
  }
  return {};
}

Status BatchLeastSquares::fill_jacobian() {
  const std::size_t m = caches_.measurements->size();
  const std::size_t p = parameter_count();
  auto& h = caches_.jacobian;
  // The matrix is reused when its shape matches, but it is zeroed. Entries not written by the
  // columns below stay zero.
  if (h && static_cast<std::size_t>(h->rows()) == m && static_cast<std::size_t>(h->cols()) == p)
    h->setZero();
  else
    h = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(m), static_cast<Eigen::Index>(p));

  auto companions = build_perturbed_satellites(current_estimate, estimate_drag, estimate_srp);
  if (!companions) return std::move(companions).take_error();
  // There is one perturbed satellite per parameter, and column k divides by that satellite's own
  // step.
  if (companions->size() != p) return err("Perturbed satellite count mismatch");
  const std::vector<std::size_t>& sizes = *caches_.sizes;
  const std::vector<std::size_t> offsets = block_offsets(sizes);
  std::size_t total = 0;
  for (std::size_t s : sizes) total += s;
  if (!caches_.predicted) return err("Missing cached predicted measurements");
  const std::vector<double>& predicted = *caches_.predicted;
  if (total != predicted.size()) return err(kLengthMismatch);

  // Requires predict_all to have run, which it does first in compute_delta_x. The hold row has one
  // entry per parameter, or none without a hold.
  if (radial_hold_ && !caches_.hold_change) return err("Missing cached predicted measurements");
  caches_.hold_row.assign(radial_hold_ ? p : 0, 0.0);

  const bool tracing = bls::tracing_enabled();
  std::vector<Status> results(p);
  // Each task writes only column k, results[k] and hold_row[k], and only reads the observations
  // and cached predictions. This is why the columns run in parallel without locking.
  pool::parallel_for(p, [&](std::size_t k) {
    const Satellite& satellite = (*companions)[k].satellite;
    const double step = (*companions)[k].step;
    if (tracing)
      bls::write_line(fmt::format("[tid={}] BLS jacobian start col={} sat_id={} epsilon={}", bls::thread_id_text(), k,
                                  satellite.id, display_f64(step)));
    auto column = h->col(static_cast<Eigen::Index>(k));
    std::vector<double> buffer;
    for (std::size_t i = 0; i < observations.size(); ++i) {
      buffer.clear();
      auto st = bls::fill_predicted_vector(observations[i], satellite, buffer);
      if (!st) {
        if (tracing)
          bls::write_line(fmt::format("[tid={}] BLS jacobian err col={} ob_id={} sat_id={}", bls::thread_id_text(), k,
                                      observations[i].id(), satellite.id));
        results[k] = std::move(st);
        return;
      }
      // The min keeps the writes inside the cached block when a perturbed prediction has a
      // different length.
      const std::size_t n = std::min(sizes[i], buffer.size());
      for (std::size_t t = 0; t < n; ++t) {
        // This is a forward difference. For example, a perturbed value 0.002 above the nominal
        // with step 1e-4 gives a partial derivative of 20.
        double difference = buffer[t] - predicted[offsets[i] + t];
        // Right ascension: a perturbed and a nominal direction on either side of 0/360 deg
        // differ by a few arcseconds, not by a full turn.
        if (t == 0) difference = bls::wrap_angle_difference(difference);
        column[static_cast<Eigen::Index>(offsets[i] + t)] = difference / step;
      }
    }
    if (radial_hold_) {
      auto change = radial_hold_->change(satellite);
      if (!change) {
        results[k] = std::move(change).take_error();
        return;
      }
      // This is the derivative of the radial hold's change with respect to parameter k, used as
      // the constraint row in the solve.
      caches_.hold_row[k] = (*change - *caches_.hold_change) / step;
    }
    if (tracing)
      bls::write_line(
          fmt::format("[tid={}] BLS jacobian end col={} sat_id={}", bls::thread_id_text(), k, satellite.id));
  });
  for (auto& r : results)
    if (!r) return r;
  return {};
}

Status BatchLeastSquares::compute_delta_x(bool& converging) {
  converging = false;
  const bool timing = bls::timing_enabled();
  bls::StageClock iteration_clock;

  // The stacked measurements, weights and block sizes are built only when one is absent, so later
  // iterations reuse them.
  if (!caches_.measurements || !caches_.weights || !caches_.sizes) {
    std::vector<double> z, w;
    std::vector<std::size_t> sizes;
    sizes.reserve(observations.size());
    for (const auto& observation : observations) {
      auto mw = observation.get_measurement_and_weight_vector();
      z.insert(z.end(), mw.measurements.begin(), mw.measurements.end());
      w.insert(w.end(), mw.weights.begin(), mw.weights.end());
      sizes.push_back(mw.measurements.size());
    }
    caches_.measurements = std::move(z);
    caches_.weights = std::move(w);
    caches_.sizes = std::move(sizes);
  }
  bls::StageClock stage;

  // The order is required. fill_jacobian differences against the predictions and hold change that
  // predict_all caches.
  if (auto st = predict_all(); !st) return st;
  bls::write_timing(timing, "predicted_measurements", stage);
  stage.restart();

  if (auto st = fill_jacobian(); !st) return st;
  bls::write_timing(timing, "jacobians", stage);

  if (!caches_.measurements) return err("Missing cached measurements");
  if (!caches_.weights) return err("Missing cached weights");
  if (!caches_.sizes) return err("Missing cached measurement sizes");
  if (!caches_.predicted) return err("Missing cached predicted measurements");
  if (!caches_.jacobian) return err("Missing cached jacobians");
  const std::vector<double>& z = *caches_.measurements;
  const std::vector<double>& predicted = *caches_.predicted;
  std::vector<double> dy(z.size());
  for (std::size_t i = 0; i < z.size(); ++i) dy[i] = z[i] - predicted[i];
  // Residuals are observed minus predicted. Each block's right-ascension entry is then wrapped.
  bls::wrap_right_ascension_residuals(dy, block_offsets(*caches_.sizes), *caches_.sizes);

  stage.restart();
  bls::NormalEquations ne = bls::form_normal_equations(*caches_.jacobian, *caches_.weights, dy);
  // Acts as a pseudo-observation on the first two parameters. For example, with w = 100, a prior
  // a_f of 0.001 and a current a_f of 0.0012, n(0,0) gains 100 and b[0] gains -0.02, pulling
  // toward the a priori value at the current epoch.
  if (eccentricity_constraint_weight && *eccentricity_constraint_weight > 0.0) {
    const double w = *eccentricity_constraint_weight;
    const auto& current = current_estimate.keplerian_state();
    if (!current) return err("Missing current keplerian state");
    auto prior = a_priori.clone_at_epoch(current->epoch);
    if (!prior) return std::move(prior).take_error();
    if (!prior->keplerian_state()) return err("Missing a priori keplerian state");
    const EquinoctialElements e_prior = prior->keplerian_state()->elements.to_equinoctial();
    const EquinoctialElements e_current = current->elements.to_equinoctial();
    ne.n(0, 0) += w;
    ne.b[0] += w * (e_prior.a_f - e_current.a_f);
    ne.n(1, 1) += w;
    ne.b[1] += w * (e_prior.a_g - e_current.a_g);
  }
  bls::write_timing(timing, "normal_equations", stage);

  // Divides by every stacked measurement, weighted or not. For example, a sum of 18 over 8 entries
  // gives 1.5.
  const double rms = std::sqrt(ne.weighted_square_sum / static_cast<double>(z.size()));
  if (log::enabled(log::Level::Debug, kBlsLogTarget))
    log::emit(log::Level::Debug, kBlsLogTarget,
              fmt::format("BLS iteration {} has {:.3f} weighted RMS", iteration_count, rms));
  // Can be true only from the second call on, once weighted_rms holds a previous value. For
  // example, 1.5004 after 1.5000 differs by 0.0004 < 0.001.
  converging = weighted_rms && std::fabs(rms - *weighted_rms) < kConvergenceTolerance;
  weighted_rms = rms;

  stage.restart();
  // A radial hold: the correction keeps the radial velocity change within the hold's band
  // (to first order).
  const Eigen::Map<const Eigen::VectorXd> hold_row(caches_.hold_row.data(),
                                                   static_cast<Eigen::Index>(caches_.hold_row.size()));
  auto solution = radial_hold_ ? bls::solve_normal_equations(ne.n, ne.b, hold_row, *caches_.hold_change,
                                                             bls::RadialHold::kBand)
                               : bls::solve_normal_equations(ne.n, ne.b);
  // A failed solve clears delta_x, so iterate cannot apply a correction from an earlier step.
  if (solution)
    delta_x = std::vector<double>(solution->data(), solution->data() + solution->size());
  else
    delta_x.reset();
  bls::write_timing(timing, "solve", stage);
  if (!delta_x) return err(kUncomputableCorrection);
  // The total time is written only when the step succeeds.
  bls::write_timing(timing, "iteration_total", iteration_clock);
  return {};
}

Status BatchLeastSquares::iterate() {
  // The count is raised before the step, so the debug RMS line reports this step's number.
  ++iteration_count;
  bool converging = false;
  if (auto st = compute_delta_x(converging); !st) return st;
  // The correction is applied even on a converging step. A failure leaves the estimate and
  // converged unchanged.
  auto corrected = new_with_delta_x(current_estimate, *delta_x, estimate_drag, estimate_srp);
  if (!corrected) return std::move(corrected).take_error();
  current_estimate = std::move(*corrected);
  // converged is set only after the corrected estimate has replaced the current one.
  if (converging) converged = true;
  return {};
}

}  // namespace orv
