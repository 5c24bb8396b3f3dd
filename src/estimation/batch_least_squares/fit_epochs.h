// Epoch choices of the estimator over an observation list: the fit epoch (latest), the
// start of the manoeuvre search (earliest), and the observations after an epoch. Day
// counts are compared as stored, whatever their time systems, with the 1e-10 day
// tolerance of epoch equality.
#pragma once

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

}  // namespace orv::bls
