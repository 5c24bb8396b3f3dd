// Construction, solve without manoeuvre and reset of BatchLeastSquares.
#include <fmt/format.h>

#include "src/estimation/batch_least_squares/batch_least_squares.h"
#include "src/estimation/batch_least_squares/fit_epochs.h"
#include "src/lib/log.h"
#include "src/lib/panic.h"

namespace orv {

namespace {

const KeplerianState& require_elements(const Satellite& satellite) {
  if (!satellite.keplerian_state()) throw Panic("BatchLeastSquares needs an a priori satellite with a Keplerian state");
  return *satellite.keplerian_state();
}

// Every noise figure in use can weigh its measurements, and some measurement carries
// weight: otherwise the normal equations would hold infinities or nothing at all.
Status check_weights(const std::vector<Observation>& observations) {
  bool weighed = observations.empty();  // left to the "No observations" of either path
  for (const auto& observation : observations) {
    if (auto st = observation.check_weights(); !st) return st;
    if (weighed) continue;
    for (double w : observation.get_measurement_and_weight_vector().weights)
      if (w > 0.0) weighed = true;
  }
  if (!weighed) return err("No measurement carries weight: the noise of every measurement is infinite");
  return {};
}

}  // namespace

BatchLeastSquares::BatchLeastSquares(std::vector<Observation> observations_, const Satellite& a_priori_)
    : observations(std::move(observations_)),
      a_priori(a_priori_),
      current_estimate(a_priori_),
      output_type(require_elements(a_priori_).keplerian_type) {}

void BatchLeastSquares::clear_for_solve() {
  iteration_count = 0;
  converged = false;
  delta_x.reset();
  weighted_rms.reset();
  caches_ = Caches{};
}

Status BatchLeastSquares::iterate_at_latest_epoch(const char* converged_text) {
  const Epoch fit_epoch = bls::latest_epoch(observations);
  auto moved = current_estimate.clone_at_epoch(fit_epoch);
  if (!moved) return std::move(moved).take_error();
  current_estimate = std::move(*moved);
  for (std::size_t i = 0; i < max_iterations; ++i) {
    if (auto st = iterate(); !st) return st;
    if (converged) break;
  }
  if (converged && log::enabled(log::Level::Debug, kBlsLogTarget)) {
    // Without an RMS (an estimate that cannot be propagated) the line is left out.
    if (const auto rms = get_rms())
      log::emit(log::Level::Debug, kBlsLogTarget, fmt::format(fmt::runtime(converged_text), iteration_count, *rms));
  }
  return {};
}

Status BatchLeastSquares::solve() {
  // Before anything is cleared or moved: a refused solve leaves the estimator as it was.
  if (auto st = check_weights(observations); !st) return st;
  if (estimate_maneuver) return solve_with_maneuver();
  clear_for_solve();
  if (observations.empty()) return err("No observations");
  return iterate_at_latest_epoch("BLS converged in {} iterations with {:.3f} RMS");
}

void BatchLeastSquares::reset() {
  const KeplerianState& prior = require_elements(a_priori);
  current_estimate = Satellite();
  current_estimate.name = a_priori.name;
  current_estimate.norad_id = a_priori.norad_id;
  clear_for_solve();
  maneuver_epoch.reset();
  delta_v.reset();

  ForceProperties forces = a_priori.force_properties();
  if (estimate_srp && forces.srp_coefficient == 0.0) {
    forces.srp_coefficient = 0.03;
    forces.srp_area = 1.0;
    forces.mass = 1.0;
  }
  if (estimate_drag && forces.drag_coefficient == 0.0) {
    forces.drag_coefficient = 0.01;
    forces.drag_area = 1.0;
    forces.mass = 1.0;
  }
  // The new estimate has no elements yet: only the finite-value check, which the a priori
  // properties passed when they were set.
  if (auto st = current_estimate.set_force_properties(forces); !st) throw unwrap_failed("\"" + st.error() + "\"");
  // The elements are retyped, not converted between element types.
  KeplerianState state = prior;
  state.keplerian_type = output_type;
  if (auto st = current_estimate.set_keplerian_state(state); !st) throw unwrap_failed("\"" + st.error() + "\"");

  if (estimate_srp && output_type != KeplerianType::MeanBrouwerXP && output_type != KeplerianType::Osculating)
    estimate_srp = false;
}

}  // namespace orv
