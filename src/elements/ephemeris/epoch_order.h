// Ordering of raw day counts with the epoch tolerance of the searches and caches
// (kEpochTolerance, 1e-10 day): two counts are equal when they differ by less than it.
// Time systems are not consulted. A count that is not a number equals nothing and lies
// neither before nor after anything.
#pragma once

#include <cmath>

#include "src/time/epoch.h"

namespace orv::epoch_order {

// |a - b| < 1e-10 day.
inline bool equals(double a, double b) { return std::fabs(a - b) < kEpochTolerance; }
// a < b, or a equals b.
inline bool at_or_before(double a, double b) { return a < b || equals(a, b); }
// a < b and a does not equal b.
inline bool strictly_before(double a, double b) { return a < b && !equals(a, b); }
// a > b and a does not equal b.
inline bool strictly_after(double a, double b) { return a > b && !equals(a, b); }

}  // namespace orv::epoch_order
