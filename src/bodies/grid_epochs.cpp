/*
 * Turns the ephemeris grid into a list of day counts, and measures how far a list of stored states
 * matches that list from the front.
 */
#include "src/bodies/grid_epochs.h"

#include "src/bodies/ephemeris_grid.h"
#include "src/elements/ephemeris/epoch_order.h"

namespace orv {

Result<GridEpochs> grid_epochs(const Epoch& start, const Epoch& end, const TimeSpan& step, const std::string& what) {
  if (auto checked = check_grid_request(start, end, step, what); !checked) return std::move(checked).take_error();
  auto grid_step = ephemeris_grid_step(start, end, step, what);
  if (!grid_step) return std::move(grid_step).take_error();
  // Start goes in even when there is no grid step, so an end before start leaves [start].
  GridEpochs grid{start.time_system, {start.days_since_1950}};
  if (*grid_step)
    for_each_grid_epoch_after_start(start, end, **grid_step, [&](const Epoch& t) {
      grid.days.push_back(t.days_since_1950);
      return true;
    });
  return grid;
}

std::size_t states_on_grid(std::span<const CartesianState> states, const GridEpochs& grid, bool exact) {
  std::size_t k = 0;
  // A state in another time system ends the count even when its day count matches.
  while (k < states.size() && k < grid.days.size() && states[k].epoch.time_system == grid.system) {
    const double t = states[k].epoch.days_since_1950;
    if (exact ? t != grid.days[k] : !epoch_order::equals(t, grid.days[k])) break;
    ++k;
  }
  return k;
}

}  // namespace orv
