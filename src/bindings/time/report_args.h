// The span, step and thresholds of the calls that build grids or run searches and reports
// (the ephemeris and plot-data calls of Satellite and Constellation, the reports of
// Satellite, Constellation and Observatory, cross-tag detection, the Ephemeris searches),
// read from a call's arguments and checked in one place, before any work starts.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>

#include "src/bindings/kit/kit.h"
#include "src/time/epoch.h"
#include "src/time/time_span.h"

namespace orv {

// Where a call takes each argument: its index in the call's parameter list, or kNotTaken.
// The fields stand in the order in which every call lists the arguments it takes.
struct ReportArgIndices {
  static constexpr std::size_t kNotTaken = std::numeric_limits<std::size_t>::max();
  std::size_t start = kNotTaken;               // Epoch (also the one epoch of a call at an instant)
  std::size_t end = kNotTaken;                 // Epoch
  std::size_t step = kNotTaken;                // TimeSpan
  std::size_t distance_threshold = kNotTaken;  // float, km
  std::size_t velocity_threshold = kNotTaken;  // float, m/s
  std::size_t angle_threshold = kNotTaken;     // float, deg: a minimum elevation or a cone half-angle
  std::size_t min_duration = kNotTaken;        // TimeSpan
  bool distance_threshold_or_none = false;     // None selects the operation's default distance
};

// The arguments a call takes, as given; those it does not take keep these defaults.
//
// Every taken argument is converted first, in the order of the fields (a wrong type raises
// TypeError naming it), then each is refused in the same order when it is not finite (NaN
// or infinite), with ValueError naming it as the call names it:
//   "end must be a finite epoch, got inf days since 1950",
//   "step must be a finite time span, got nan days",
//   "distance_threshold must be a finite number, got nan".
// A None distance threshold, where the call allows it, stays absent. Other arguments (the
// objects searched, a confidence fraction) are the caller's to read, before these.
struct ReportArgs {
  ReportArgs(const kit::Args& a, const ReportArgIndices& at);

  Epoch start;
  Epoch end;
  TimeSpan step = TimeSpan::from_days(0.0);
  std::optional<double> distance_threshold;
  double velocity_threshold = 0.0;
  double angle_threshold = 0.0;
  TimeSpan min_duration = TimeSpan::from_days(0.0);
};

}  // namespace orv
