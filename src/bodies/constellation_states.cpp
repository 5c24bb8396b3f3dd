/*
 * Gives every member's propagated state at one epoch, at a list of epochs or over the batch epoch
 * grid, and every member's orbit plot data. Each fan-out sizes its result vector before
 * pool::parallel_for and lets worker i write only slot i, so no worker grows shared storage and
 * the output keeps member order. Requests that take a step pass check_step before any member is
 * propagated. get_batch_ephemeris builds its grid with batch_epoch_grid and then shares states_at
 * with get_states_at_epochs.
 */
#include "src/bodies/constellation_states.h"

#include <fmt/format.h>

#include <cmath>

#include "src/bodies/satellite_queries.h"
#include "src/lib/thread_pool.h"
#include "src/time/step_grid.h"

namespace orv {

namespace {

// Refuses a grid over [start, end] at `step` that does not advance or has no bound (a step
// that is not a positive finite number of days, or too small to change start's day count;
// the extents that check_grid_extent refuses).
Status check_step(const TimeSpan& step, const Epoch& start, const Epoch& end, const char* what) {
  const double days = step.in_days();
  // Written as !(days > 0.0) so that NaN, for which every comparison is false, is refused along
  // with zero and negative steps; isfinite then refuses infinity.
  if (!(days > 0.0) || !std::isfinite(days))
    return err(fmt::format("{} step must be a positive number of days, got {}", what, days));
  // Example: a start of 30000 days and a step of 1e-13 day sum back to 30000 in double precision,
  // so the grid would repeat start forever.
  if (start.days_since_1950 + days == start.days_since_1950)
    return err(fmt::format("{} step of {} s is too small to advance the day count {}", what, days * 86400.0,
                           start.days_since_1950));
  return check_grid_extent(start.days_since_1950, end.days_since_1950, days, what);
}

// Each member's states at `epochs`, one member per unit of work, in member order.
Keyed<std::vector<std::optional<CartesianState>>> states_at(const Constellation& constellation,
                                                            std::span<const Epoch> epochs) {
  const auto members = constellation.members();
  // Sized before the parallel loop: each worker assigns into its own slot and none grows the
  // vector.
  Keyed<std::vector<std::optional<CartesianState>>> out(members.size());
  pool::parallel_for(members.size(), [&](std::size_t i) {
    out[i].first = *members[i].key;
    auto& row = out[i].second;
    row.reserve(epochs.size());
    for (const Epoch& epoch : epochs) row.push_back(members[i].satellite->get_state_at_epoch(epoch));
  });
  return out;
}

}  // namespace

Result<std::vector<Epoch>> batch_epoch_grid(const Epoch& start, const Epoch& end, const TimeSpan& step) {
  if (auto checked = check_step(step, start, end, "Batch ephemeris"); !checked)
    return std::move(checked).take_error();
  const double h = step.in_days();
  const double last = end.days_since_1950;
  // Start is the first epoch unconditionally, so a start at or after end still yields [start].
  std::vector<Epoch> grid{start};
  // Example: start 0, end 1 and a step of 0.25 day give 0, 0.25, 0.5, 0.75 and 1; returning true
  // asks for every step.
  for_each_step_after_first(start.days_since_1950, last, h, [&](double t) {
    grid.emplace_back(t, start.time_system);
    return true;
  });
  return grid;
}

Keyed<std::optional<CartesianState>> get_states_at_epoch(const Constellation& constellation, const Epoch& epoch) {
  const auto members = constellation.members();
  Keyed<std::optional<CartesianState>> out(members.size());
  pool::parallel_for(members.size(), [&](std::size_t i) {
    out[i].first = *members[i].key;
    out[i].second = members[i].satellite->get_state_at_epoch(epoch);
  });
  return out;
}

Keyed<std::vector<std::optional<CartesianState>>> get_states_at_epochs(const Constellation& constellation,
                                                                      std::span<const Epoch> epochs) {
  return states_at(constellation, epochs);
}

Result<Keyed<std::vector<std::optional<CartesianState>>>> get_batch_ephemeris(const Constellation& constellation,
                                                                              const Epoch& start, const Epoch& end,
                                                                              const TimeSpan& step) {
  auto grid = batch_epoch_grid(start, end, step);
  if (!grid) return std::move(grid).take_error();
  return states_at(constellation, *grid);
}

Result<Keyed<OrbitPlotData>> get_plot_data(const Constellation& constellation, const Epoch& start, const Epoch& end,
                                           const TimeSpan& step) {
  if (auto checked = check_step(step, start, end, "Plot data"); !checked) return std::move(checked).take_error();
  const auto members = constellation.members();
  // Each slot starts as a success holding no plot data, and only its own worker overwrites it.
  std::vector<Result<std::optional<OrbitPlotData>>> found(members.size(), std::optional<OrbitPlotData>());
  pool::parallel_for(members.size(),
                     [&](std::size_t i) { found[i] = get_plot_data(*members[i].satellite, start, end, step); });
  Keyed<OrbitPlotData> out;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Every member has been computed by now; the first error in member order is returned, whatever
    // order the workers failed in.
    if (!found[i]) return std::move(found[i]).take_error();
    if (*found[i]) out.emplace_back(*members[i].key, std::move(**found[i]));
  }
  return out;
}

}  // namespace orv
