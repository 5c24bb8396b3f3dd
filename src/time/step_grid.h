// Day counts of a stepped time grid over [first, last]:
//
//   t_k = first + k x step, k = 0, 1, 2, ..., kept while t_k < last or |t_k - last| < 1e-10 day.
//
// Every t_k is computed from k, never accumulated step by step: accumulated rounding puts
// the last point of a whole-day grid of 10-minute steps (near day count 27,000) 1.2e-10
// day past `last`, just outside the tolerance, and so loses it. A span of exactly n steps
// therefore gives n + 1 points; first = last, or first after last, gives first alone.
// The caller makes sure the grid advances (step positive and large enough to change
// `first`) and that it stays within kMaxGridEpochs (check_grid_extent).
//
// Ephemeris grids (ephemeris_grid.h) and the horizon-access scan end otherwise: they keep
// the t_k that lie before `last` by 1e-10 day or more, then `last` itself (GridEnd).
#pragma once

#include <cmath>
#include <string_view>

#include "src/lib/result.h"
#include "src/time/epoch.h"

namespace orv {

// The most epochs one grid may hold: ten million, that is a year at a step of about
// 3.16 s (a year at 4 s holds 7,889,401) or 19 years at a 1-minute step. An ephemeris
// state takes about 80 bytes, so a grid at the limit takes about 800 MB for one satellite;
// larger requests (a span of 1e12 days, an end epoch that is not finite) are refused
// before anything is allocated.
inline constexpr double kMaxGridEpochs = 1e7;

// How a grid over [first, last] ends.
enum class GridEnd {
  kWithinTolerance,  // the t_k with t_k < last or |t_k - last| < 1e-10 day
  kAtLast,           // the t_k with t_k < last and |t_k - last| >= 1e-10 day, then last itself
};

// The number of epochs the grid over [first, last] at `step` days holds, counted exactly
// (the t_k as the grid computes them), for finite first and last and a positive step; a
// last before first (or, for kAtLast, not before it by 1e-10 day) gives first alone: 1.
// Counting stops past kMaxGridEpochs: any larger count is returned as some number above it.
double grid_epoch_count(double first, double last, double step, GridEnd end);

// Refuses a grid over [first, last] (day counts) at `step` days whose extent cannot be
// built: a first or last that is not finite, or more than kMaxGridEpochs epochs
// (grid_epoch_count; a step that is not a positive number counts as more). A last before
// first gives first alone and is never refused for its extent.
// `what` begins the error text ("Batch ephemeris").
Status check_grid_extent(double first, double last, double step, std::string_view what,
                         GridEnd end = GridEnd::kWithinTolerance);

// True while t is a point of a grid ending at `last`: t < last or |t - last| < 1e-10 day.
inline bool grid_point_in_span(double t, double last) { return last > t || std::fabs(t - last) < kEpochTolerance; }

// True while t is a stepped point of a grid that ends at `last` itself: t < last and
// |t - last| >= 1e-10 day.
inline bool grid_point_before_last(double t, double last) {
  return t < last && !(std::fabs(t - last) < kEpochTolerance);
}

// Calls f(t_k) for k = 1, 2, ... while t_k is a point of the grid, in order, until f
// returns false.
template <class F>
void for_each_step_after_first(double first, double last, double step, F&& f) {
  for (double k = 1.0;; k += 1.0) {
    const double t = first + k * step;
    if (!grid_point_in_span(t, last) || !f(t)) return;
  }
}

}  // namespace orv
