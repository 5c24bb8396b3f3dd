/*
 * Fills ReportArgs from a call's arguments in two passes. The first pass reads each argument whose
 * index is not kNotTaken, copying Epoch and TimeSpan values out of their wrappers. The second pass
 * refuses non-finite values through local require_finite overloads for plain numbers, epochs and
 * spans.
 */
#include "src/bindings/time/report_args.h"

#include <fmt/format.h>

#include <cmath>

#include "src/bindings/time/time_types.h"

namespace orv {

namespace {

// An index equal to kNotTaken means the call has no such argument.
bool taken(std::size_t i) { return i != ReportArgIndices::kNotTaken; }

template <class W>
auto copy_of(const kit::Args& a, std::size_t i) {
  // The Ref holds the wrapper only while its inner value is copied out, so ReportArgs keeps a
  // value of its own.
  kit::Ref<W> r(a.obj<W>(i));
  return r->inner;
}

void require_finite(const kit::Args& a, std::size_t i, double value) {
  if (std::isfinite(value)) return;
  throw kit::value_error(fmt::format("{} must be a finite number, got {}", a.name(i), value));
}

void require_finite(const kit::Args& a, std::size_t i, const Epoch& epoch) {
  if (std::isfinite(epoch.days_since_1950)) return;
  throw kit::value_error(
      fmt::format("{} must be a finite epoch, got {} days since 1950", a.name(i), epoch.days_since_1950));
}

void require_finite(const kit::Args& a, std::size_t i, const TimeSpan& span) {
  if (std::isfinite(span.in_days())) return;
  throw kit::value_error(fmt::format("{} must be a finite time span, got {} days", a.name(i), span.in_days()));
}

}  // namespace

ReportArgs::ReportArgs(const kit::Args& a, const ReportArgIndices& at) {
  if (taken(at.start)) start = copy_of<PyEpoch>(a, at.start);
  if (taken(at.end)) end = copy_of<PyEpoch>(a, at.end);
  if (taken(at.step)) step = copy_of<PyTimeSpan>(a, at.step);
  // Where None is allowed, the optional is read as given, so None leaves distance_threshold empty
  // and its finiteness check below is skipped.
  if (taken(at.distance_threshold))
    distance_threshold = at.distance_threshold_or_none ? a.get<std::optional<double>>(at.distance_threshold)
                                                       : a.get<double>(at.distance_threshold);
  if (taken(at.velocity_threshold)) velocity_threshold = a.get<double>(at.velocity_threshold);
  if (taken(at.angle_threshold)) angle_threshold = a.get<double>(at.angle_threshold);
  if (taken(at.min_duration)) min_duration = copy_of<PyTimeSpan>(a, at.min_duration);

  // Checks start only after every read, so a NaN start together with a wrongly typed end raises
  // TypeError for end rather than ValueError for start.
  if (taken(at.start)) require_finite(a, at.start, start);
  if (taken(at.end)) require_finite(a, at.end, end);
  if (taken(at.step)) require_finite(a, at.step, step);
  if (distance_threshold) require_finite(a, at.distance_threshold, *distance_threshold);
  if (taken(at.velocity_threshold)) require_finite(a, at.velocity_threshold, velocity_threshold);
  if (taken(at.angle_threshold)) require_finite(a, at.angle_threshold, angle_threshold);
  if (taken(at.min_duration)) require_finite(a, at.min_duration, min_duration);
}

}  // namespace orv
