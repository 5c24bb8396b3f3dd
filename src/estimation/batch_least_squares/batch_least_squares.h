// BatchLeastSquares: fits the TLE of a satellite to observations by differential
// correction (batch weighted least squares with finite-difference partials).
//
// Parameters x (length p = 6 + drag + srp, order of satellite_estimation.h): the mean
// equinoctial elements of the estimate at its epoch, then optionally the drag and the
// radiation-pressure coefficients. One iteration (iterate):
//   z, W  = measurements and weights 1/sigma^2 of all observations, concatenated
//   y     = predictions of the current estimate (on the thread pool)
//   H     = (y(x + h_k e_k) - y(x)) / h_k, one column per parameter (on the thread pool)
//   dy    = z - y, right ascensions wrapped into [-180, 180]
//   N dx  = b with N = H^T W H (+ eccentricity constraint), b = H^T W dy, Cholesky
//   RMS_w = sqrt(dy^T W dy / m); converged when it changes by less than 0.001
//   x    += dx (applied in equinoctial space)
// solve() iterates at the epoch of the latest observation; with estimate_maneuver it
// first searches the epoch of an impulsive manoeuvre before the earliest observation
// (over 0.75 of the a priori period: a grid in true anomaly, then golden-section and
// V-vertex refinement of its lowest local minima, epoch_search.h; each candidate costed by
// a fit of the later observations plus anchor observations of the a priori orbit), then fits
// the post-manoeuvre orbit and reports the velocity change between the two orbits at the
// epoch in the a priori orbit's radial, in-track and cross-track axes. Observations that
// cannot fix the new orbit (fewer than two distinct epochs, or fewer measurements than
// parameters) are refused before the search; with allow_radial_delta_v off every fit of
// the search and the final one keeps the radial velocity change within 2 cm/s
// (radial_hold.h).
//
// Predictions run in parallel on the pool; a failed one reads the libraries' last error
// message under SAAL_BLS_LOCK (bls_lock.h).
// Diagnostics on standard error: diagnostics.h. Log records: Debug, target
// "orvantis::estimation::batch_least_squares".
#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "src/bodies/satellite.h"
#include "src/elements/cartesian_vector.h"
#include "src/enums/keplerian_type.h"
#include "src/estimation/batch_least_squares/radial_hold.h"
#include "src/estimation/covariance/covariance.h"
#include "src/estimation/observation/observation.h"
#include "src/estimation/residuals/observation_residual.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

inline constexpr const char* kBlsLogTarget = "orvantis::estimation::batch_least_squares";

class BatchLeastSquares {
 public:
  // Both the a priori orbit and the current estimate start as copies of `a_priori`, which
  // must hold Keplerian elements (Panic otherwise); output_type is their type.
  BatchLeastSquares(std::vector<Observation> observations, const Satellite& a_priori);

  // ---- settings and results (the Python class's attributes) ----
  std::vector<Observation> observations;
  Satellite a_priori;
  Satellite current_estimate;
  KeplerianType output_type;
  std::size_t max_iterations = 20;
  std::size_t iteration_count = 0;
  bool converged = false;
  std::optional<double> weighted_rms;
  std::optional<double> eccentricity_constraint_weight;
  bool estimate_drag = false;
  bool estimate_srp = false;
  bool estimate_maneuver = false;
  bool allow_radial_delta_v = true;
  double radial_delta_v_weight = 0.0;
  std::optional<Epoch> maneuver_epoch;
  std::optional<CartesianVector> delta_v;  // km/s: radial, in-track, cross-track
  std::optional<std::vector<double>> delta_x;

  // Number of estimated parameters.
  std::size_t parameter_count() const { return 6 + (estimate_drag ? 1 : 0) + (estimate_srp ? 1 : 0); }

  // One differential-correction step (see above). iteration_count rises first, also for a
  // failed step; the current estimate changes only when the whole step succeeds, and
  // `converged` is set only then. Errors: a prediction's text (first in observation order),
  // a perturbed prediction's (first in parameter order), the companions', "Predicted
  // measurement length mismatch", "Perturbed satellite count mismatch", "Missing current
  // keplerian state", "Missing a priori keplerian state", clone_at_epoch's, "Unable to
  // compute delta_x", new_with_delta_x's.
  Status iterate();

  // Iterations until convergence or max_iterations at the latest observation's epoch, or
  // the manoeuvre fit when estimate_maneuver is set. First, with nothing changed yet, every
  // noise figure that weighs a measurement must be able to (Observation::check_weights:
  // "Sensor <id>: range_noise must be a positive number, got 0", ...), and some measurement
  // must carry weight ("No measurement carries weight: the noise of every measurement is
  // infinite"); a measurement of infinite noise takes part with weight 0 (it still counts in
  // m of the weighted RMS and for the fit epoch). Errors: "No observations", those of
  // iterate, clone_at_epoch, the manoeuvre search ("Failed to get a priori keplerian
  // state", "Observations after maneuver epoch cannot fix an orbit: they hold 1 distinct
  // epoch and 3 measurements; at least 2 epochs and 6 measurements are needed", "Failed to
  // compute relative state at maneuver epoch", library texts). A
  // candidate epoch whose cost cannot be computed is not the manoeuvre epoch: the search
  // goes on over the others, and fails only when no candidate can be computed, with the
  // first one's text ("No observations after maneuver epoch", "Failed to get a priori
  // state at maneuver epoch", an inner fit's). The observation list is the caller's again
  // on every way out.
  Status solve();

  // The estimate rebuilt from the a priori orbit (new id, the a priori name, NORAD number,
  // elements retyped to output_type and force properties, seeded where a coefficient to be
  // estimated is exactly 0); every result and cache cleared; estimate_srp cleared unless
  // output_type is MeanBrouwerXP or Osculating. Panic: no a priori elements, or an
  // estimate the libraries refuse (Osculating: "Cannot set osculating elements directly;
  // use TLE instead").
  void reset();

  // Cost of a manoeuvre at epoch t: what a fresh fit of the a priori orbit to anchor
  // observations at t and the observations after t minimises, its weighted residual RMS
  // after the fit (get_weighted_residual_rms: every measurement by its own sensor noise,
  // the anchors by theirs). When radial_delta_v_weight is positive (allow_radial_delta_v
  // off) the fit holds the radial velocity change at t at zero (radial_hold.h), so the cost
  // is that of the best burn without radial part at t. The largest finite number when the
  // fitted orbit cannot predict every observation.
  Result<double> solve_at_maneuver_epoch(const Epoch& t) const;

  // k right-ascension/declination observations of the a priori orbit at epoch t from ground
  // points on the sub-satellite latitude, spread from -0.2 to +0.2 deg of longitude around
  // the sub-satellite point, each with a sensor of angular noise 0.001 deg.
  Result<std::vector<Observation>> create_anchor_observations(const Epoch& t, std::size_t k) const;

  // (epoch, residual) of every observation against the current estimate; empty when any
  // state cannot be had.
  std::vector<std::pair<Epoch, ObservationResidual>> get_residuals() const;
  // sqrt(sum range_i^2 / N) over the residual ranges (km); none when a state cannot be had;
  // NaN without observations.
  std::optional<double> get_rms() const;
  // sqrt(sum w_t dy_t^2 / m) of the current estimate over all m measurements of all
  // observations (dy = measurement - prediction, right ascensions wrapped, w = 1/sigma^2 of
  // the observation's sensor): the quantity the fit minimises, for the estimate as it
  // stands (weighted_rms is that of the estimate before the last correction). None when a
  // prediction fails; NaN without observations.
  std::optional<double> get_weighted_residual_rms() const;
  // (1/N) sum x_i x_i^T of the residuals' radial, in-track, cross-track positions and
  // velocities, as a Relative covariance; none when there are no residuals.
  std::optional<Covariance> get_covariance() const;

 private:
  struct Caches {
    std::optional<std::vector<double>> measurements;  // z
    std::optional<std::vector<double>> weights;       // W (diagonal)
    std::optional<std::vector<std::size_t>> sizes;    // per observation
    std::optional<std::vector<std::vector<double>>> observation_predictions;
    std::optional<std::vector<double>> predicted;  // y, layout of z
    std::optional<Eigen::MatrixXd> jacobian;       // H, m x p
    // With a radial hold: the estimate's radial velocity change and its partials, one per
    // parameter (km/s per parameter unit).
    std::optional<double> hold_change;
    std::vector<double> hold_row;
  };

  // A candidate manoeuvre epoch costed: the cost of solve_at_maneuver_epoch, the number of
  // measurements of the fit behind it and the velocity change that fit needs at the epoch
  // (radial, in-track, cross-track, km/s; none when it cannot be had).
  struct EpochCost {
    double cost;
    std::size_t measurements;
    std::optional<CartesianVector> delta_v;
  };
  Result<EpochCost> cost_maneuver_epoch(const Epoch& t) const;
  // sum w_t dy_t^2 and m of get_weighted_residual_rms; none when a prediction fails.
  std::optional<std::pair<double, std::size_t>> weighted_residual_sum() const;

  Status compute_delta_x(bool& converging);
  Status predict_all();
  Status fill_jacobian();
  void clear_for_solve();
  Status iterate_at_latest_epoch(const char* converged_text);
  Status solve_with_maneuver();

  Caches caches_;
  // Set while a fit must keep a manoeuvre free of radial velocity change (radial_hold.h):
  // the candidate fits and the post-manoeuvre fit with allow_radial_delta_v off.
  std::optional<bls::RadialHold> radial_hold_;
};

}  // namespace orv
