// Refusal of epoch and span arguments that are not finite numbers of days.
#include <fmt/format.h>

#include <cmath>

#include "src/bindings/time/time_types.h"

namespace orv {

void require_finite(const kit::Args& a, std::size_t i, const Epoch& epoch) {
  if (std::isfinite(epoch.days_since_1950)) return;
  throw kit::value_error(
      fmt::format("{} must be a finite epoch, got {} days since 1950", a.name(i), epoch.days_since_1950));
}

void require_finite(const kit::Args& a, std::size_t i, const TimeSpan& span) {
  if (std::isfinite(span.in_days())) return;
  throw kit::value_error(fmt::format("{} must be a finite time span, got {} days", a.name(i), span.in_days()));
}

}  // namespace orv
