#include "src/time/step_grid.h"

#include <fmt/format.h>

namespace orv {

double grid_epoch_count(double first, double last, double step, GridEnd end) {
  const bool at_last = end == GridEnd::kAtLast;
  auto stepped = [&](double k) {
    const double t = first + k * step;
    return at_last ? grid_point_before_last(t, last) : grid_point_in_span(t, last);
  };
  // first itself, then the t_k, k >= 1, while they belong (t_k never decreases with k);
  // an ephemeris grid whose first point is not before last is that point alone.
  if (at_last && !grid_point_before_last(first, last)) return 1.0;
  // The largest k that belongs, from the estimate (last - first) / step, corrected by
  // stepping: rounding of the t_k and the tolerance move it by a few steps, or by up to
  // 1e-10 day / step where the step is finer than the tolerance.
  const double estimate = std::floor((last - first) / step);
  if (!(estimate >= 0.0)) return 1.0;
  if (estimate > kMaxGridEpochs + 1.0) return estimate + 1.0;
  double k = estimate;
  while (k > 0.0 && !stepped(k)) k -= 1.0;
  while (k <= kMaxGridEpochs && stepped(k + 1.0)) k += 1.0;
  return k + 1.0 + (at_last ? 1.0 : 0.0);
}

Status check_grid_extent(double first, double last, double step, std::string_view what, GridEnd end) {
  if (!std::isfinite(first))
    return err(fmt::format("{} start must be a finite epoch, got {} days since 1950", what, first));
  if (!std::isfinite(last))
    return err(fmt::format("{} end must be a finite epoch, got {} days since 1950", what, last));
  if (last < first) return {};
  if (!(step > 0.0) || !(grid_epoch_count(first, last, step, end) <= kMaxGridEpochs))
    return err(fmt::format("{} grid over {} days at a step of {} s would hold more than the {:.0f} epochs one grid "
                           "may hold",
                           what, last - first, step * 86400.0, kMaxGridEpochs));
  return {};
}

}  // namespace orv
