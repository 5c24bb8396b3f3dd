/*
 * Chooses epochs from an observation list by comparing stored day counts with the kEpochTolerance
 * margin. It also picks the observations strictly after an epoch and counts what a list offers a
 * fit. Each function makes one independent pass, except fit_support, which sorts a copy of the day
 * counts.
 */
#include "src/estimation/batch_least_squares/fit_epochs.h"

#include <algorithm>
#include <cmath>

namespace orv::bls {

Epoch latest_epoch(const std::vector<Observation>& observations) {
  // Starts from the first observation, so the list must not be empty.
  Epoch chosen = observations.front().epoch();
  for (const auto& o : observations) {
    // Replaced unless at least 1e-10 day earlier.
    if (chosen.days_since_1950 - o.epoch().days_since_1950 < kEpochTolerance) chosen = o.epoch();
  }
  return chosen;
}

Epoch earliest_epoch(const std::vector<Observation>& observations) {
  Epoch chosen = observations.front().epoch();
  for (const auto& o : observations) {
    // Replaced only if at least 1e-10 day earlier.
    if (chosen.days_since_1950 - o.epoch().days_since_1950 >= kEpochTolerance) chosen = o.epoch();
  }
  return chosen;
}

std::vector<Observation> observations_after(const std::vector<Observation>& observations, const Epoch& t) {
  std::vector<Observation> out;
  const double d0 = t.days_since_1950;
  for (const auto& o : observations) {
    const double d = o.epoch().days_since_1950;
    // An observation within the tolerance of t counts as at t, not after it, and is left out.
    if (d < d0 || std::fabs(d - d0) < kEpochTolerance) continue;
    out.push_back(o);
  }
  return out;
}

FitSupport fit_support(const std::vector<Observation>& observations) {
  FitSupport out;
  std::vector<double> days;
  days.reserve(observations.size());
  for (const auto& o : observations) {
    days.push_back(o.epoch().days_since_1950);
    for (const double w : o.get_measurement_and_weight_vector().weights)
      if (w > 0.0) ++out.measurements;
  }
  std::sort(days.begin(), days.end());
  // A new epoch starts only where the gap to the previous sorted count reaches the tolerance. For
  // example, 0, 0.6e-10 and 1.2e-10 make one epoch.
  for (std::size_t i = 0; i < days.size(); ++i)
    if (i == 0 || days[i] - days[i - 1] >= kEpochTolerance) ++out.epochs;
  return out;
}

}  // namespace orv::bls
