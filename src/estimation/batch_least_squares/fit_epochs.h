// Epoch choices of the estimator over an observation list: the fit epoch (latest), the
// start of the manoeuvre search (earliest), the observations after an epoch, and what a
// list offers a fit (its distinct epochs and weighted measurements). Day
// counts are compared as stored, whatever their time systems, with the 1e-10 day
// tolerance of epoch equality.
#pragma once

#include <cstddef>
#include <vector>

#include "src/estimation/observation/observation.h"
#include "src/time/epoch.h"

namespace orv::bls {

// The latest observation epoch; among epochs within 1e-10 day of each other the one listed
// last wins. The list must not be empty.
Epoch latest_epoch(const std::vector<Observation>& observations);

// The earliest observation epoch; among epochs within 1e-10 day of each other the one
// listed first wins. The list must not be empty.
Epoch earliest_epoch(const std::vector<Observation>& observations);

// The observations whose day count is neither below t's nor within 1e-10 day of it, in
// list order.
std::vector<Observation> observations_after(const std::vector<Observation>& observations, const Epoch& t);

// What a list of observations offers an orbit fit: its distinct epochs (day counts at least
// 1e-10 day apart; a run of counts each within 1e-10 day of the next is one epoch) and its
// measurements that carry weight (right ascension and declination two, a range, a range
// rate and each angular rate one, where the sensor has a noise figure that weighs them).
// Six elements need at least six measurements, from two epochs at the least: any single
// instant is fitted exactly by a family of orbits.
struct FitSupport {
  std::size_t epochs = 0;
  std::size_t measurements = 0;
};
FitSupport fit_support(const std::vector<Observation>& observations);

}  // namespace orv::bls
