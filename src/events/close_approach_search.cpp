#include "src/events/close_approach_search.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "src/elements/ephemeris/epoch_order.h"

namespace orv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kRelativeSpeedGuard = 1e-12;  // km^2/s^2
constexpr double kNewtonStop = 1e-6;           // s
constexpr int kNewtonLimit = 10;
constexpr double kSlopeInterval = 1.0;         // s
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr int kBracketLimit = 100;

// max and min that skip a value that is not a number.
double max_skip_nan(double a, double b) { return std::isnan(b) ? a : (std::isnan(a) ? b : std::fmax(a, b)); }
double min_skip_nan(double a, double b) { return std::isnan(b) ? a : (std::isnan(a) ? b : std::fmin(a, b)); }

Error stalled_scan(const char* what, const EphemerisView& a, const EphemerisView& b, double t) {
  return err(fmt::format(
      "{} scan of {} against {} cannot advance: a 10-minute step does not change the day count {} at this "
      "magnitude",
      what, a.satellite_id, b.satellite_id, t));
}

// Self's span inside the window: (its first epoch, the last day count), from the later of
// the two first epochs to the earlier of the two last ones; none when self is empty or the
// two do not meet.
std::optional<std::pair<Epoch, double>> span_in_window(const EphemerisView& a, const SearchWindow& window) {
  if (a.states.empty()) return std::nullopt;
  Epoch first = a.states.front().epoch;
  double last = a.states.back().epoch.days_since_1950;
  if (first.days_since_1950 < window.first) first = Epoch(window.first, first.time_system);
  if (window.last < last) last = window.last;
  if (epoch_order::strictly_before(last, first.days_since_1950)) return std::nullopt;
  return std::pair<Epoch, double>(first, std::fmax(last, first.days_since_1950));
}

}  // namespace

std::optional<Epoch> estimate_close_approach_epoch(const CartesianState& a, const CartesianState& b) {
  if (a.epoch.time_system != b.epoch.time_system) return std::nullopt;
  if (!epoch_order::equals(a.epoch.days_since_1950, b.epoch.days_since_1950)) return std::nullopt;
  const CartesianVector dr = a.position - b.position;
  const CartesianVector dv = a.velocity - b.velocity;
  const double dv2 = dv.dot(dv);
  if (std::fabs(dv2) < kRelativeSpeedGuard) return a.epoch;
  return Epoch(a.epoch.days_since_1950 - dr.dot(dv) / dv2 / kSecondsPerDay, a.epoch.time_system);
}

std::optional<Extremum> refine_extremum(const EphemerisView& a, const EphemerisView& b, double start_days,
                                        TimeSystem system) {
  // g(t) = dr.dv = (1/2) d|dr|^2/dt (km^2/s). Its slope g' = dv.dv + dr.da is taken as a
  // difference quotient over one second, towards the inside of a's span.
  auto g_at = [&](double t) -> std::optional<double> {
    const auto sa = a.state_at(t, system);
    const auto sb = b.state_at(t, system);
    if (!sa || !sb) return std::nullopt;
    return (sa->position - sb->position).dot(sa->velocity - sb->velocity);
  };
  const double last = a.states.empty() ? 0.0 : a.states.back().epoch.days_since_1950;
  double t = start_days;
  for (int i = 0; i < kNewtonLimit; ++i) {
    const auto g = g_at(t);
    if (!g) return std::nullopt;
    const double h = t + kSlopeInterval / kSecondsPerDay <= last ? kSlopeInterval : -kSlopeInterval;
    const auto g2 = g_at(t + h / kSecondsPerDay);
    if (!g2) return std::nullopt;
    const double c = -*g / ((*g2 - *g) / h);
    t += c / kSecondsPerDay;
    if (std::fabs(c) < kNewtonStop) break;
  }
  const auto sa = a.state_at(t, system);
  const auto sb = b.state_at(t, system);
  if (!sa || !sb) return std::nullopt;
  return Extremum{Epoch(t, system), sa->position.distance(sb->position)};
}

std::optional<Extremum> refine_bracketed_extremum(const EphemerisView& a, const EphemerisView& b, double lo,
                                                 double g_lo, double hi, double g_hi, TimeSystem system) {
  // Regula falsi with the Illinois modification (Dowell & Jarratt, BIT 11 (1971) 168-174):
  // the end point that stays twice in a row has its value halved, which keeps convergence
  // superlinear; the root stays inside [lo, hi] throughout.
  const bool lo_negative = g_lo < 0.0;
  int side = 0;
  double t = lo;
  for (int i = 0; i < kBracketLimit; ++i) {
    t = (lo * g_hi - hi * g_lo) / (g_hi - g_lo);
    if (!(t > lo && t < hi)) t = 0.5 * (lo + hi);
    if ((hi - lo) * kSecondsPerDay < kNewtonStop) break;
    const auto sa = a.state_at(t, system);
    const auto sb = b.state_at(t, system);
    if (!sa || !sb) return std::nullopt;
    const double g = (sa->position - sb->position).dot(sa->velocity - sb->velocity);
    if (g == 0.0) break;
    if ((g < 0.0) == lo_negative) {
      lo = t, g_lo = g;
      if (side == -1) g_hi *= 0.5;
      side = -1;
    } else {
      hi = t, g_hi = g;
      if (side == 1) g_lo *= 0.5;
      side = 1;
    }
  }
  const auto sa = a.state_at(t, system);
  const auto sb = b.state_at(t, system);
  if (!sa || !sb) return std::nullopt;
  return Extremum{Epoch(t, system), sa->position.distance(sb->position)};
}

Result<std::optional<CloseApproach>> get_close_approach(const Ephemeris& self, const Ephemeris& other,
                                                        double distance_threshold, const SearchWindow& window) {
  EphemerisPairReader lock(self, other);
  const EphemerisView& a = lock.first();
  const EphemerisView& b = lock.second();
  const auto span = span_in_window(a, window);
  if (!span) return std::optional<CloseApproach>();
  const Epoch start = span->first;
  const double end = span->second;
  const TimeSystem system = start.time_system;

  bool found = false;
  double best = kLargest;
  Epoch best_epoch = start;
  // A refined stationary point counts when it lies in its own scan step [from, to).
  auto consider = [&](const std::optional<Extremum>& r, double from, double to) {
    if (!r || !(r->distance < best)) return;
    const double tr = r->epoch.days_since_1950;
    if (epoch_order::at_or_before(from, tr) && epoch_order::strictly_before(tr, to)) {
      found = true;
      best = r->distance;
      best_epoch = r->epoch;
    }
  };
  // The previous scan point and g = dr.dv there (a minimum lies between it and the current
  // point when g goes from negative to positive).
  std::optional<std::pair<double, double>> previous;
  // Scan points t_k = start + k x step, computed from k (accumulated rounding would put
  // the last point of a whole-day span just past its end and skip the last step), then
  // self's last epoch: a span that is not a whole number of steps ends with a shorter step,
  // and no step reaches past the span.
  const double t0 = start.days_since_1950;
  double k = 0.0;
  double t = t0;
  while (true) {
    const auto sa = a.state_at(t, system);
    const auto sb = b.state_at(t, system);
    if (!sa || !sb) break;
    const auto e = estimate_close_approach_epoch(*sa, *sb);
    // No common epoch: t lies outside other's span.
    if (!e) break;
    const double g = (sa->position - sb->position).dot(sa->velocity - sb->velocity);
    if (previous && previous->second < 0.0 && g > 0.0)
      consider(refine_bracketed_extremum(a, b, previous->first, previous->second, t, g, sa->epoch.time_system),
               previous->first, t);
    previous = std::pair<double, double>(t, g);
    if (!epoch_order::strictly_before(t, end)) break;
    double next = t0 + (k + 1.0) * kScanStepDays;
    if (!epoch_order::at_or_before(next, end)) next = end;
    const double te = e->days_since_1950;
    if (epoch_order::at_or_before(t, te) && epoch_order::at_or_before(te, next))
      consider(refine_extremum(a, b, te, sa->epoch.time_system), t, next);
    if (!(next > t)) return stalled_scan("Close-approach", a, b, t);
    t = next;
    k += 1.0;
  }

  if (!found || !(distance_threshold > best)) return std::optional<CloseApproach>();
  return std::optional<CloseApproach>(CloseApproach{a.satellite_id, b.satellite_id, best_epoch, best});
}

Result<std::optional<ProximityEvent>> get_proximity_event(const Ephemeris& self, const Ephemeris& other,
                                                          double distance_threshold, const SearchWindow& window) {
  using Out = std::optional<ProximityEvent>;
  EphemerisPairReader lock(self, other);
  const EphemerisView& a = lock.first();
  const EphemerisView& b = lock.second();
  const auto span = span_in_window(a, window);
  if (!span) return Out();
  const Epoch start = span->first;
  const Epoch end(span->second, span->second == a.states.back().epoch.days_since_1950
                                    ? a.states.back().epoch.time_system
                                    : start.time_system);
  const TimeSystem system = start.time_system;
  if (!(distance_threshold >= 0.0)) return Out();

  double maximum = 0.0;
  double minimum = kLargest;
  auto take = [&](double d) {
    maximum = max_skip_nan(maximum, d);
    minimum = min_skip_nan(minimum, d);
    return !(maximum > distance_threshold);
  };
  // The previous scan point and g = dr.dv there: a stationary point lies between it and
  // the current point where g changes sign.
  std::optional<std::pair<double, double>> previous;
  const double t0 = start.days_since_1950;
  double k = 0.0;
  double t = t0;
  while (true) {
    const auto sa = a.state_at(t, system);
    const auto sb = b.state_at(t, system);
    if (!sa || !sb) return Out();
    if (!take(sa->position.distance(sb->position))) return Out();
    const double g = (sa->position - sb->position).dot(sa->velocity - sb->velocity);
    if (previous && ((previous->second < 0.0 && g > 0.0) || (previous->second > 0.0 && g < 0.0))) {
      const auto r = refine_bracketed_extremum(a, b, previous->first, previous->second, t, g, system);
      if (r && !take(r->distance)) return Out();
    }
    previous = std::pair<double, double>(t, g);
    if (!epoch_order::strictly_before(t, end.days_since_1950)) break;
    double next = t0 + (k + 1.0) * kScanStepDays;
    if (!epoch_order::at_or_before(next, end.days_since_1950)) next = end.days_since_1950;
    // The refinement converges to the stationary point nearest the straight-line
    // estimate; it counts only inside the span.
    if (const auto e = estimate_close_approach_epoch(*sa, *sb)) {
      const double te = e->days_since_1950;
      if (epoch_order::at_or_before(t, te) && epoch_order::at_or_before(te, next)) {
        const auto r = refine_extremum(a, b, te, system);
        const double tr = r ? r->epoch.days_since_1950 : t;
        if (r && epoch_order::at_or_before(t0, tr) && epoch_order::at_or_before(tr, end.days_since_1950) &&
            !take(r->distance))
          return Out();
      }
    }
    if (!(next > t)) return stalled_scan("Proximity", a, b, t);
    t = next;
    k += 1.0;
  }
  return Out(ProximityEvent{a.satellite_id, b.satellite_id, start, end, minimum, maximum});
}

}  // namespace orv
