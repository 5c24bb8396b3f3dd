// States of every member of a constellation at given epochs, over the batch epoch grid,
// and orbit plot data. Nothing is cached and no member changes.
//
// A member's state at an epoch is its propagator state (Satellite::get_state_at_epoch):
// TEME, none without a propagator or where SGP4 fails; a propagator without a TLE is a
// broken invariant (Panic). The members are propagated on the process-wide pool, one
// member per unit of work; results are keyed by member key in member order, so they do not
// depend on the thread count.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "src/bodies/constellation.h"
#include "src/elements/cartesian_state.h"
#include "src/elements/orbit_plot_data.h"
#include "src/lib/result.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

// The batch epoch grid: t_k = start + k x step (k = 0, 1, ...; start's time system),
// appended while t_k < end or |t_k - end| < 1e-10 day (raw day counts; end's time system is
// not consulted; step_grid.h). start = end, or start after end, gives [start]; a span of
// exactly n steps gives n + 1 epochs (the grid of Satellite::get_ephemeris at the same step).
// Error text: a step that is not a positive finite number of days, or one too small to
// advance start's day count (the grid would not end); a start or end that is not finite,
// or a grid of more than kMaxGridEpochs epochs (step_grid.h).
Result<std::vector<Epoch>> batch_epoch_grid(const Epoch& start, const Epoch& end, const TimeSpan& step);

// Each member's state at `epoch`.
Keyed<std::optional<CartesianState>> get_states_at_epoch(const Constellation& constellation, const Epoch& epoch);

// Each member's states at the given epochs, in the given order (repeats kept).
Keyed<std::vector<std::optional<CartesianState>>> get_states_at_epochs(const Constellation& constellation,
                                                                      std::span<const Epoch> epochs);

// Each member's states over the batch epoch grid of (start, end, step). Error: that of the
// grid.
Result<Keyed<std::vector<std::optional<CartesianState>>>> get_batch_ephemeris(const Constellation& constellation,
                                                                              const Epoch& start, const Epoch& end,
                                                                              const TimeSpan& step);

// Each member's orbit plot data (get_plot_data of satellite_queries.h); members without it
// (no propagator, a state missing) are left out; an end before start gives every member
// with a state at start an empty plot. Error text: a request the batch epoch grid refuses
// (checked before any member is visited).
Result<Keyed<OrbitPlotData>> get_plot_data(const Constellation& constellation, const Epoch& start, const Epoch& end,
                                           const TimeSpan& step);

}  // namespace orv
