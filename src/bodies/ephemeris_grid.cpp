/*
 * Checks an ephemeris grid request and derives its grid step. check_grid_request looks at the raw
 * inputs and runs first. ephemeris_grid_step then caps the step at a quarter of the span and makes
 * sure the grid advances and stays bounded.
 */
#include "src/bodies/ephemeris_grid.h"

#include <fmt/format.h>

#include <cmath>

#include "src/lib/panic.h"
#include "src/time/step_grid.h"

namespace orv {

Status check_grid_request(const Epoch& start, const Epoch& end, const TimeSpan& step, const std::string& what) {
  if (!std::isfinite(start.days_since_1950))
    return err(fmt::format("{} start must be a finite epoch, got {} days since 1950", what, start.days_since_1950));
  if (!std::isfinite(end.days_since_1950))
    return err(fmt::format("{} end must be a finite epoch, got {} days since 1950", what, end.days_since_1950));
  const double step_days = step.in_days();
  if (!(step_days > 0.0) || !std::isfinite(step_days))
    return err(fmt::format("{} step must be a positive number of days, got {}", what, step_days));
  // Example: an end 5e-11 day after start is refused here as empty, and so is one 5e-11 day before
  // it.
  if (std::fabs(end.days_since_1950 - start.days_since_1950) < kEpochTolerance)
    return err(fmt::format("{} span must not be empty: end equals start ({} days since 1950)", what,
                           start.days_since_1950));
  return {};
}

Result<std::optional<double>> ephemeris_grid_step(const Epoch& start, const Epoch& end, const TimeSpan& step,
                                                  const std::string& what) {
  auto span = end.minus(start);
  if (!span) throw unwrap_failed("\"" + span.error() + "\"");
  // Tested before the span is used, so a negative span never reaches the quarter or the checks
  // below.
  if (end.days_since_1950 < start.days_since_1950) return std::optional<double>();
  // Example: a 2-day span is 2880 minutes, and a quarter of it is 720 minutes or 0.5 day; with a
  // 1-day step the grid step is 0.5.
  const double quarter = TimeSpan::from_minutes(span->in_minutes() * 0.25).in_days();
  const double grid_step = std::fmin(step.in_days(), quarter);
  if (!(grid_step > 0.0))
    return err(fmt::format("{} span must be positive: end {} is not after start {}", what, end.to_iso(),
                           start.to_iso()));
  if (start.days_since_1950 + grid_step == start.days_since_1950)
    return err(fmt::format("{} grid step of {} s is too small to advance the day count {}", what,
                           grid_step * 86400.0, start.days_since_1950));
  if (auto bounded = check_grid_extent(start.days_since_1950, end.days_since_1950, grid_step, what, GridEnd::kAtLast);
      !bounded)
    return std::move(bounded).take_error();
  return std::optional<double>(grid_step);
}

}  // namespace orv
