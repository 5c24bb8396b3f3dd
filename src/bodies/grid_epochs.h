// The epochs of one ephemeris grid (ephemeris_grid.h) as a list, and the tests that tell
// whether stored states lie on them: what a satellite's cache must hold to serve a request
// for that grid, and the common grid on which the screening reports line up every
// satellite of a report.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "src/elements/cartesian_state.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

struct GridEpochs {
  TimeSystem system;         // start's: every grid epoch carries it
  std::vector<double> days;  // day counts, start first, end last (start alone when end lies before start)

  Epoch at(std::size_t k) const { return Epoch(days[k], system); }
  Epoch first() const { return at(0); }
  Epoch last() const { return at(days.size() - 1); }
};

// The grid of ephemeris_grid.h over [start, end] at `step`. Error text: the request
// cannot make a grid (check_grid_request, ephemeris_grid_step); `what` names it.
Result<GridEpochs> grid_epochs(const Epoch& start, const Epoch& end, const TimeSpan& step, const std::string& what);

// The number of leading grid epochs on which `states` lie, state k on epoch k (the same time
// system, the day count within the epoch tolerance of 1e-10 day, or exactly equal when
// `exact`), counting until the first that does not or the end of either list.
std::size_t states_on_grid(std::span<const CartesianState> states, const GridEpochs& grid, bool exact = false);

}  // namespace orv
