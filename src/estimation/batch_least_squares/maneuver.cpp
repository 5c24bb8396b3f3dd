// Manoeuvre estimation of BatchLeastSquares: the search for the epoch of an impulsive
// manoeuvre, the cost of a candidate epoch, the anchor observations that pin the
// pre-manoeuvre orbit there, and the final post-manoeuvre fit with its velocity change.
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <map>

#include "saal/src/astro.h"
#include "src/estimation/batch_least_squares/batch_least_squares.h"
#include "src/estimation/batch_least_squares/epoch_search.h"
#include "src/estimation/batch_least_squares/fit_epochs.h"
#include "src/estimation/batch_least_squares/tle_observation.h"
#include "src/lib/log.h"

namespace orv {

namespace {

constexpr double kSearchFractionOfPeriod = 0.75;
constexpr double kSearchResolutionMinutes = 1.0;
constexpr double kGridCellsPerRevolution = 16.0;  // grid spacing at most 22.5 deg of true anomaly
constexpr std::size_t kRefinedMinima = 3;
constexpr std::size_t kMinimumAnchors = 5;
constexpr double kAnchorNoise = 0.001;      // deg
constexpr double kAnchorHalfSpread = 0.2;   // deg of longitude
constexpr double kReportableDeltaV = 5e-5;  // km/s
// Two minima of the epoch cost whose chi-squares differ by at most this much are told apart
// by their velocity changes: a difference of three standard deviations in one parameter.
constexpr double kIndistinguishableChiSquare = 9.0;
constexpr double kClearlySmallerDeltaV = 0.8;

// A field of the estimator replaced for one scope and put back when it ends, however it
// ends: the caller's observation list, the radial hold.
template <class T>
class Replaced {
 public:
  Replaced(T& slot, T temporary) : slot_(slot), saved_(std::move(slot)) { slot_ = std::move(temporary); }
  ~Replaced() { slot_ = std::move(saved_); }
  Replaced(const Replaced&) = delete;
  Replaced& operator=(const Replaced&) = delete;

 private:
  T& slot_;
  T saved_;
};

// Observations after a manoeuvre that cannot fix the new orbit: anchors pin the position at
// any candidate epoch, and a fit then passes through so few measurements exactly, so every
// candidate would cost about nothing and a burn would be reported that the data do not
// show. `parameters` is the post-manoeuvre fit's parameter count.
Status check_fit_support(const std::vector<Observation>& post, std::size_t parameters) {
  const bls::FitSupport support = bls::fit_support(post);
  if (support.epochs >= 2 && support.measurements >= parameters) return {};
  return err(fmt::format("Observations after maneuver epoch cannot fix an orbit: they hold {} distinct epoch{} and {} "
                         "measurement{}; at least 2 epochs and {} measurements are needed",
                         support.epochs, support.epochs == 1 ? "" : "s", support.measurements,
                         support.measurements == 1 ? "" : "s", parameters));
}

// The radial hold at t when radial change is ruled out (a positive weight), else none.
Result<std::optional<bls::RadialHold>> hold_if_ruled_out(double radial_delta_v_weight, const Satellite& prior,
                                                         const Epoch& t) {
  if (!(radial_delta_v_weight > 0.0)) return std::optional<bls::RadialHold>();
  auto hold = bls::RadialHold::at(prior, t);
  if (!hold) return std::move(hold).take_error();
  return std::optional<bls::RadialHold>(std::move(*hold));
}

// Anchors followed by the observations after t.
std::vector<Observation> concatenated(std::vector<Observation> anchors, const std::vector<Observation>& post) {
  anchors.insert(anchors.end(), post.begin(), post.end());
  return anchors;
}

}  // namespace

Result<std::vector<Observation>> BatchLeastSquares::create_anchor_observations(const Epoch& t, std::size_t k) const {
  auto prior = a_priori.clone_at_epoch(t);
  if (!prior) return std::move(prior).take_error();
  const auto& propagator = prior->propagator();
  if (!propagator || !propagator->tle()) return err("Failed to get a priori state at maneuver epoch");
  auto state = propagator->tle()->get_cartesian_state_at_epoch(t);
  if (!state) return err("Failed to get a priori state at maneuver epoch");
  auto lla = saal::astro::efg_to_lla(state->to_frame(ReferenceFrame::EFG).position.to_array());
  if (!lla) return std::move(lla).take_error();
  const double latitude = (*lla)[0], longitude = (*lla)[1];

  std::vector<Observation> anchors;
  anchors.reserve(k);
  for (std::size_t j = 0; j < k; ++j) {
    // Evenly from -0.2 to +0.2 deg of longitude (a single station sits at the sub-point).
    const double offset =
        k > 1 ? static_cast<double>(j) * (2.0 * kAnchorHalfSpread) / static_cast<double>(k - 1) - kAnchorHalfSpread
              : 0.0;
    auto anchor = observation_from_ground_point(t, *state, latitude, offset + longitude, kAnchorNoise);
    if (!anchor) return std::move(anchor).take_error();
    anchors.push_back(std::move(*anchor));
  }
  return anchors;
}

Result<double> BatchLeastSquares::solve_at_maneuver_epoch(const Epoch& t) const {
  auto costed = cost_maneuver_epoch(t);
  if (!costed) return std::move(costed).take_error();
  return costed->cost;
}

Result<BatchLeastSquares::EpochCost> BatchLeastSquares::cost_maneuver_epoch(const Epoch& t) const {
  const std::vector<Observation> post = bls::observations_after(observations, t);
  if (post.empty()) return err("No observations after maneuver epoch");
  auto anchors = create_anchor_observations(t, std::max(post.size(), kMinimumAnchors));
  if (!anchors) return std::move(anchors).take_error();
  BatchLeastSquares inner(concatenated(std::move(*anchors), post), a_priori);
  inner.max_iterations = max_iterations;
  inner.output_type = output_type;
  auto hold = hold_if_ruled_out(radial_delta_v_weight, a_priori, t);
  if (!hold) return std::move(hold).take_error();
  inner.radial_hold_ = std::move(*hold);
  if (auto st = inner.solve(); !st) return std::move(st).take_error();
  // What the inner fit minimises, not the angle-only residual distance of get_rms: a range,
  // a range rate or an angular rate pins the orbit as hard as its sensor's noise allows,
  // and the candidate that fits them best is the burn's epoch.
  EpochCost out{std::numeric_limits<double>::max(), 0, std::nullopt};
  if (const auto sum = inner.weighted_residual_sum()) {
    out.cost = std::sqrt(sum->first / static_cast<double>(sum->second));
    out.measurements = sum->second;
  }

  // The velocity change at t, for the choice among minima (as the manoeuvre is reported).
  if (const auto relative = inner.current_estimate.get_relative_state_at_epoch(a_priori, t))
    out.delta_v = relative->velocity;
  return out;
}

Status BatchLeastSquares::solve_with_maneuver() {
  const auto& prior = a_priori.keplerian_state();
  if (!prior) return err("Failed to get a priori keplerian state");
  const double mean_motion = prior->elements.get_mean_motion(prior->keplerian_type);
  if (observations.empty()) return err("No observations");
  // Every candidate epoch precedes the earliest observation.
  if (auto st = check_fit_support(observations, parameter_count()); !st) return st;

  // The cost over [earliest - 0.75 P, earliest] has side minima about 73 deg of true anomaly
  // either side of the true epoch (and 180 deg away for cross-track burns), nearly as deep
  // as the true one: the search samples it on a grid fine enough to separate them and
  // refines the lowest few (global_minimum). The mean anomaly at the start of the interval
  // places the grid (two-body motion at the a priori mean motion).
  const Epoch earliest = bls::earliest_epoch(observations);
  const double period_minutes = 1440.0 / mean_motion;
  bls::EpochSearch search;
  search.width = kSearchFractionOfPeriod * period_minutes;
  const Epoch lo = earliest - TimeSpan::from_minutes(search.width);
  const auto start_offset = lo.minus(prior->epoch);
  const double m0 = start_offset ? prior->elements.mean_anomaly + 360.0 * start_offset->in_minutes() / period_minutes
                                 : std::numeric_limits<double>::quiet_NaN();
  search.samples = bls::anomaly_grid(search.width, period_minutes, prior->elements.eccentricity, m0,
                                     kGridCellsPerRevolution);
  search.tolerance = kSearchResolutionMinutes;
  search.candidates = kRefinedMinima;
  // A candidate whose cost cannot be computed (an inner fit that diverges far from the
  // burn) is passed over by the search; the records say which.
  std::map<double, EpochCost> costed;
  auto minima = bls::local_minima(search, [&](double minutes) -> Result<double> {
    const Epoch candidate = lo + TimeSpan::from_minutes(minutes);
    auto cost = cost_maneuver_epoch(candidate);
    if (!cost) {
      if (log::enabled(log::Level::Debug, kBlsLogTarget))
        log::emit(log::Level::Debug, kBlsLogTarget,
                  fmt::format("Maneuver epoch candidate {:.8f} (days since 1950) not costed: {}",
                              candidate.days_since_1950, cost.error()));
      return std::move(cost).take_error();
    }
    costed.insert_or_assign(minutes, *cost);
    return cost->cost;
  });
  if (!minima) return std::move(minima).take_error();
  // Minima that the measurements cannot tell apart, their chi-squares (m x cost^2) within
  // kIndistinguishableChiSquare of the lowest, are told apart by the velocity change they
  // need: the side minima of an in-track burn, 73 deg of true anomaly either side, need
  // about twice the burn, and with sparse or noisy data (or a model that cannot follow the
  // truth, as SDP4 set at another epoch) one of them may fit a little better than the burn
  // itself. The smallest velocity change wins where it is clearly smaller (at most
  // kClearlySmallerDeltaV of the other's); where the two are alike (the mirror of a
  // cross-track burn half a revolution away needs the same), the cost decides.
  const bls::Minimum* chosen = &minima->front();
  const auto lowest = costed.find(chosen->x);
  if (lowest != costed.end() && lowest->second.delta_v && lowest->second.measurements > 0) {
    const double m = static_cast<double>(lowest->second.measurements), f0 = chosen->f;
    double chosen_dv = lowest->second.delta_v->magnitude();
    for (const bls::Minimum& other : *minima) {
      const auto found = costed.find(other.x);
      if (&other == chosen || found == costed.end() || !found->second.delta_v) continue;
      const double chi_square_excess = m * (other.f * other.f - f0 * f0);
      const double dv = found->second.delta_v->magnitude();
      if (chi_square_excess <= kIndistinguishableChiSquare && dv < kClearlySmallerDeltaV * chosen_dv) {
        if (log::enabled(log::Level::Debug, kBlsLogTarget))
          log::emit(log::Level::Debug, kBlsLogTarget,
                    fmt::format("Maneuver epoch {:.8f} (days since 1950) needs {:.4f} m/s where the lowest cost "
                                "needs {:.4f} m/s; chi-square {:.3f} higher",
                                (lo + TimeSpan::from_minutes(other.x)).days_since_1950, dv * 1e3,
                                chosen_dv * 1e3, chi_square_excess));
        chosen = &other;
        chosen_dv = dv;
      }
    }
  }
  const Epoch t = lo + TimeSpan::from_minutes(chosen->x);

  // The post-manoeuvre fit to the anchors and the observations after t, with the radial
  // hold of the candidate fits when radial change is ruled out.
  const std::vector<Observation> post = bls::observations_after(observations, t);
  if (auto st = check_fit_support(post, parameter_count()); !st) return st;
  auto anchors = create_anchor_observations(t, std::max(post.size(), kMinimumAnchors));
  if (!anchors) return std::move(anchors).take_error();
  auto hold = hold_if_ruled_out(radial_delta_v_weight, a_priori, t);
  if (!hold) return std::move(hold).take_error();
  {
    Replaced<std::vector<Observation>> swap(observations, concatenated(std::move(*anchors), post));
    Replaced<std::optional<bls::RadialHold>> held(radial_hold_, std::move(*hold));
    clear_for_solve();
    if (auto st = iterate_at_latest_epoch("BLS (maneuver) converged in {} iterations with {:.3f} RMS"); !st) return st;
  }

  // The velocity change: both orbits propagated to t, the difference of their states there.
  // (An element set re-epoched to t reproduces its state at t only to the model's mean
  // elements: for deep-space sets, whose lunar-solar terms start again at the new epoch,
  // that is tens of metres and up to a few hundred mm/s off, too much to report a
  // burn's parts by.)
  const auto relative = current_estimate.get_relative_state_at_epoch(a_priori, t);
  if (!relative) return err("Failed to compute relative state at maneuver epoch");
  const CartesianVector& dv = relative->velocity;
  if (dv.magnitude() >= kReportableDeltaV) {
    maneuver_epoch = t;
    delta_v = dv;
  } else {
    maneuver_epoch.reset();
    delta_v.reset();
  }
  return {};
}

}  // namespace orv
