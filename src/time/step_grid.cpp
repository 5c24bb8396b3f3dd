#include "src/time/step_grid.h"

#include <fmt/format.h>

namespace orv {

Status check_grid_extent(double first, double last, double step, std::string_view what) {
  if (!std::isfinite(first))
    return err(fmt::format("{} start must be a finite epoch, got {} days since 1950", what, first));
  if (!std::isfinite(last))
    return err(fmt::format("{} end must be a finite epoch, got {} days since 1950", what, last));
  if (last < first) return {};
  const double epochs = (last - first) / step + 1.0;
  if (!(step > 0.0) || !(epochs <= kMaxGridEpochs))
    return err(fmt::format("{} grid over {} days at a step of {} s would hold more than the {:.0f} epochs one grid "
                           "may hold",
                           what, last - first, step * 86400.0, kMaxGridEpochs));
  return {};
}

}  // namespace orv
