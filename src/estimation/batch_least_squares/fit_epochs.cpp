#include "src/estimation/batch_least_squares/fit_epochs.h"

#include <cmath>

namespace orv::bls {

Epoch latest_epoch(const std::vector<Observation>& observations) {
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
    if (d < d0 || std::fabs(d - d0) < kEpochTolerance) continue;
    out.push_back(o);
  }
  return out;
}

}  // namespace orv::bls
