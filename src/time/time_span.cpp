/*
 * Orders TimeSpans by their days value, and panics when either side is NaN.
 */
#include "src/time/time_span.h"

#include <cmath>

#include "src/lib/panic.h"

namespace orv {

bool TimeSpan::operator<(const TimeSpan& o) const {
  if (std::isnan(days_) || std::isnan(o.days_))
    throw Panic("called `Option::unwrap()` on a `None` value");
  return days_ < o.days_;
}

}  // namespace orv
