// TLECatalog::fit_best_tle: one element set fitted to a catalog's history. Every element set
// speaks for at most one revolution before its own epoch (and never for time an older set's
// epoch covers) through pseudo-observations every 10 minutes; the batch least-squares
// estimator fits one extended element set, started from the newest, to all of them.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "saal/src/astro.h"
#include "src/bodies/satellite.h"
#include "src/catalogs/tle_catalog.h"
#include "src/estimation/batch_least_squares/batch_least_squares.h"
#include "src/estimation/batch_least_squares/tle_observation.h"
#include "src/lib/log.h"
#include "src/lib/panic.h"

namespace orv {

namespace {

constexpr const char* kLogTarget = "orvantis::catalogs::tle_catalog";
constexpr double kSampleStepDays = 1.0 / 144.0;  // 10 minutes
// Epochs closer than this count as equal, so a sample that lands on a bound only through rounding
// is still taken.
constexpr double kTolerance = 1e-10;             // days
// Apogee and perigee radii (km) are compared with this limit to choose whether SRP and drag are
// estimated.
constexpr double kApsisLimitKm = 7500.0;

double mean_motion_of(const TLE& tle) {
  const auto& el = tle.keplerian_state.elements;
  double n = saal::astro::sma_to_mean_motion(el.semi_major_axis);
  // For MeanKozaiGP sets, the mean motion derived from the semi-major axis goes through
  // brouwer_to_kozai before it sets the sampling span.
  if (tle.keplerian_state.keplerian_type == KeplerianType::MeanKozaiGP)
    n = saal::astro::brouwer_to_kozai(el.eccentricity, el.inclination, n);
  return n;
}

}  // namespace

Result<TLE> TLECatalog::fit_best_tle(std::optional<double> srp_coefficient,
                                     std::optional<double> drag_coefficient) const {
  if (tles_.empty()) return err("TLE catalog is empty");

  std::vector<const TLE*> history;
  history.reserve(tles_.size());
  for (const auto& [key, tle] : tles_) history.push_back(&tle);
  std::stable_sort(history.begin(), history.end(), [](const TLE* a, const TLE* b) {
    double x = a->keplerian_state.epoch.days_since_1950, y = b->keplerian_state.epoch.days_since_1950;
    // A NaN epoch has no place in the order, so the sort panics instead of ordering
    // inconsistently.
    if (std::isnan(x) || std::isnan(y)) throw Panic("called `Option::unwrap()` on a `None` value");
    return x > y;  // newest first
  });

  std::vector<Observation> observations;
  for (std::size_t i = 0; i < history.size(); ++i) {
    const TLE& tle = *history[i];
    const double t0 = tle.keplerian_state.epoch.days_since_1950;
    const TimeSystem system = tle.keplerian_state.epoch.time_system;
    const double n = mean_motion_of(tle);
    // This is one revolution, 1440/n minutes, converted to days. For n = 15, t1 = t0 - 1/15 day,
    // 96 minutes before the epoch.
    const double t1 = t0 - (1440.0 / n) * (1.0 / 1440.0);
    double lower = t1;
    if (i + 1 < history.size()) {
      double u = history[i + 1]->keplerian_state.epoch.days_since_1950;
      // An older entry whose epoch lies after t1 by more than the tolerance cuts the span there,
      // so time it covers is not sampled again.
      if (u > t1 && std::fabs(u - t1) >= kTolerance) lower = u;
    }
    // A mean motion that is not positive gives no revolution to sample.
    if (!(t1 < t0 + kTolerance)) continue;
    for (int k = 0;; ++k) {
      const double t = t0 - k * kSampleStepDays;
      // Samples walk back from t0 in 10-minute steps. With n = 15, k = 0..9 reaches back 90
      // minutes. An older epoch 30 minutes back gives k = 0..3, and the tolerance keeps the
      // 30-minute sample. Epochs where get_observation_at_epoch gives nothing are skipped.
      if (!(t >= lower || std::fabs(t - lower) <= kTolerance)) break;
      auto obs = get_observation_at_epoch(tle, Epoch(t, system));
      if (obs) observations.push_back(std::move(*obs));
    }
  }

  if (!observations.empty() && log::enabled(log::Level::Debug, kLogTarget)) {
    // The observations run newest first, so back() holds the oldest epoch and front() the newest.
    log::emit(log::Level::Debug, kLogTarget,
              fmt::format("Generated {} observations between {} and {} using {} TLEs", observations.size(),
                          observations.back().epoch().to_iso(),
                          observations.front().epoch().to_iso(), history.size()));
  }

  Satellite a_priori(*history.front());
  ForceProperties force = a_priori.force_properties();
  const auto& el = history.front()->keplerian_state.elements;
  const double a = el.semi_major_axis, e = el.eccentricity;
  bool estimate_srp = false, estimate_drag = false;
  if (srp_coefficient) force.srp_coefficient = *srp_coefficient;
  else estimate_srp = a * (1.0 + e) > kApsisLimitKm;
  if (drag_coefficient) force.drag_coefficient = *drag_coefficient;
  else estimate_drag = a * (1.0 - e) < kApsisLimitKm;
  if (auto st = a_priori.set_force_properties(force); !st) return std::move(st).take_error();

  BatchLeastSquares bls(std::move(observations), a_priori);
  bls.output_type = KeplerianType::MeanBrouwerXP;
  bls.reset();
  bls.estimate_drag = estimate_drag;
  bls.reset();
  bls.estimate_srp = estimate_srp;
  bls.reset();
  auto solved = bls.solve();
  if (!solved) return std::move(solved).take_error();
  // The estimate becomes an element set through a Satellite. A conversion that succeeds but holds
  // no set is refused just below.
  auto tle = Satellite(bls.current_estimate).to_tle();
  if (!tle) return std::move(tle).take_error();
  if (!*tle) return err("The fitted estimate holds no element set");
  return std::move(**tle);
}

}  // namespace orv
