// The time grid on which satellites and observatories build their ephemerides over a
// requested span [start, end] with a requested step.
//
//   grid step = min(step, span / 4), span = end - start (start converted to end's time
//   system; the quarter taken through minutes: span x 1440 x 0.25 x (1/1440)), so that an
//   ephemeris over a span of ordinary length holds at least five states whatever the step;
//   grid epochs t_k = start + k x grid step (in start's time system) while t_k lies before
//   end by more than 1e-10 day (raw day counts), then end itself: the day
//   count of end, in start's time system. The last interval is shorter than the grid step
//   where the span is not a whole number of steps, so the ephemeris covers the whole
//   requested span and every search over it reaches `end`.
//
// An end before start (raw day counts) gives the grid of start alone: an ephemeris of the
// single state at start, over which every search finds what that one state shows.
//
// A grid must advance and stay bounded: a start or end that is not finite, a step that is
// not a positive number, an end equal to start (raw day counts within 1e-10 day of each
// other, the epoch tolerance: one rule for every span shorter than it), a grid step too
// small to change the day count, or a grid of more than kMaxGridEpochs epochs (counted as
// the grid holds them, end included: step_grid.h) is refused with an error text before
// any epoch is produced.
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include "src/lib/result.h"
#include "src/time/epoch.h"
#include "src/time/step_grid.h"
#include "src/time/time_span.h"

namespace orv {

// Refuses a start or end that is not finite, a step that is not a positive finite number
// of days, and an end whose raw day count equals start's within 1e-10 day ("<what> span
// must not be empty: end equals start (<start> days since 1950)", whether end lies on
// start, one unit in the last place after it or 1e-11 day before it). `what` names the
// request in the text ("Ephemeris").
Status check_grid_request(const Epoch& start, const Epoch& end, const TimeSpan& step, const std::string& what);

// The grid step (days) of a checked request, or none when end lies before start (raw day
// counts: the grid is start alone). The epoch difference of a time-system pair that cannot
// be converted (start in UT1 or TT) is a broken invariant: Panic carrying "called
// `Result::unwrap()` on an `Err` value: \"<text>\"". Error text: a grid step that is not
// positive (end not after start once converted), one that does not advance start's day
// count, or a grid of more than kMaxGridEpochs epochs.
Result<std::optional<double>> ephemeris_grid_step(const Epoch& start, const Epoch& end, const TimeSpan& step,
                                                  const std::string& what);

// Calls f(epoch) for every grid epoch after start, in order (the last one at end), until
// f returns false: the t_k of GridEnd::kAtLast (step_grid.h), then end.
template <class F>
void for_each_grid_epoch_after_start(const Epoch& start, const Epoch& end, double grid_step, F&& f) {
  const double first = start.days_since_1950;
  const double last = end.days_since_1950;
  for (double k = 1.0;; k += 1.0) {
    const double t = first + k * grid_step;
    if (!grid_point_before_last(t, last)) break;
    if (!f(Epoch(t, start.time_system))) return;
  }
  f(Epoch(last, start.time_system));
}

}  // namespace orv
