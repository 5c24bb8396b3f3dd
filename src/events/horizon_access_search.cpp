#include "src/events/horizon_access_search.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "src/elements/ephemeris/epoch_order.h"
#include "src/events/scan_step.h"
#include "src/lib/float_text.h"
#include "src/lib/log.h"
#include "src/lib/panic.h"

namespace orv {

namespace {

constexpr const char* kLogTarget = "orvantis::elements::ephemeris";
constexpr double kSecondsPerDay = 86400.0;
constexpr double kElevationTolerance = 1e-10;         // deg
constexpr double kRateGuard = 1e-10;                  // deg/s
constexpr double kBracketStop = 1e-6;                 // s
constexpr int kRefineRounds = 10;

bool debug_enabled() { return log::enabled(log::Level::Debug, kLogTarget); }

template <class... A>
void debug(fmt::format_string<A...> format, A&&... args) {
  log::emit(log::Level::Debug, kLogTarget, fmt::format(format, std::forward<A>(args)...));
}

std::string iso(const Epoch& e) { return e.to_iso(); }

// Both values carry a sign (copysign(1, v)) and it is the same; a value that is not a
// number has none.
bool same_sign(double u, double v) {
  if (std::isnan(u) || std::isnan(v)) return false;
  return std::signbit(u) == std::signbit(v);
}

// later - earlier (earlier converted into later's time system); a pair that cannot be
// converted is a broken invariant.
TimeSpan difference(const Epoch& later, const Epoch& earlier) {
  auto d = later.minus(earlier);
  if (!d) throw unwrap_failed("\"" + d.error() + "\"");
  return *d;
}

// `e` moved into [lo, hi] (raw day counts, epoch tolerance at both ends).
Epoch clamp(const Epoch& e, const Epoch& lo, const Epoch& hi) {
  if (epoch_order::strictly_before(e.days_since_1950, lo.days_since_1950)) return lo;
  if (epoch_order::strictly_after(e.days_since_1950, hi.days_since_1950)) return hi;
  return e;
}

Error bad_step(double step_days) {
  return err(fmt::format("Horizon crossing search needs a positive step in days, got {}", step_days));
}

Error stalled(const std::string& self_id, const std::string& sensor_id, const Epoch& at, double step_days) {
  return err(fmt::format(
      "Horizon search of satellite {} from sensor {} cannot advance past {} with a step of {} s: the step is too "
      "small for the day count",
      self_id, sensor_id, iso(at), step_days * kSecondsPerDay));
}

// The search over locked views: sensor and satellite states, the minimum elevation.
class Scanner {
 public:
  Scanner(const EphemerisView& sensor, const EphemerisView& sat, double min_el)
      : sensor_(sensor), sat_(sat), min_el_(min_el) {}

  // Elevation (and the rest) of the satellite from the sensor at a day count.
  std::optional<HorizonState> horizon_at(double days, TimeSystem system) const {
    const auto s = sensor_.state_at(days, system);
    if (!s) return std::nullopt;
    const auto t = sat_.state_at(days, system);
    if (!t) return std::nullopt;
    return HorizonState::from_teme_states(*s, *t);
  }
  std::optional<HorizonState> horizon_at(const Epoch& e) const { return horizon_at(e.days_since_1950, e.time_system); }

  Result<std::optional<HorizonState>> next_crossing(const Epoch& from, const Epoch& to, double step) const;

  // The crossing inside the bracket of horizon states (a, b), a before b, from the estimate x0.
  std::optional<HorizonState> refine(const HorizonState& a, const HorizonState& b, const Epoch& x0) const;

  const std::string& sat_id() const { return sat_.satellite_id; }
  const std::string& sensor_id() const { return sensor_.satellite_id; }

 private:
  const EphemerisView& sensor_;
  const EphemerisView& sat_;
  double min_el_;
};

std::optional<HorizonState> Scanner::refine(const HorizonState& a_state, const HorizonState& b_state,
                                            const Epoch& x0) const {
  double fa = a_state.elements.elevation - min_el_;
  const double fb = b_state.elements.elevation - min_el_;
  if (std::fabs(fa) < kElevationTolerance) return a_state;
  if (std::fabs(fb) < kElevationTolerance) return b_state;
  if (same_sign(fa, fb)) return std::nullopt;

  Epoch a = a_state.epoch;
  Epoch b = b_state.epoch;
  Epoch x = clamp(x0, a, b);
  for (int round = 0; round < kRefineRounds; ++round) {
    const auto h = horizon_at(x);
    if (!h) return std::nullopt;
    const double f = h->elements.elevation - min_el_;
    if (std::fabs(f) < kElevationTolerance) return h;

    const double rate = h->elements.elevation_rate.value_or(0.0);
    Epoch xn = x;
    if (std::fabs(rate) > kRateGuard) {
      const double correction = f / rate;  // s
      // Converged: the step is below the resolution at which the bracket stops too (a day
      // count near 3e4 resolves 3e-7 s, too coarse for 1e-10 deg at LEO elevation rates).
      if (std::fabs(correction) < kBracketStop) return h;
      xn = Epoch(x.days_since_1950 - correction / kSecondsPerDay, x.time_system);
    }
    // Newton's step is kept when it stays strictly inside the bracket. The comparison is
    // exact, without the epoch tolerance: as the iteration converges, each step lands
    // within microseconds of the bracket end set by the step before, and bisecting there
    // would throw the converged iterate away.
    const bool inside = xn.days_since_1950 > a.days_since_1950 && xn.days_since_1950 < b.days_since_1950;
    if (!inside) xn = Epoch(a.days_since_1950 + 0.5 * difference(b, a).in_days(), a.time_system);

    const auto h2 = horizon_at(xn);
    if (!h2) return std::nullopt;
    const double f2 = h2->elements.elevation - min_el_;
    if (std::fabs(f2) < kElevationTolerance) return h2;
    if (std::fabs(difference(b, a).in_seconds()) < kBracketStop) return h2;

    if (!same_sign(fa, f2)) {
      b = xn;
    } else {
      a = xn;
      fa = f2;
    }
    x = xn;
  }
  return horizon_at(x);
}

Result<std::optional<HorizonState>> Scanner::next_crossing(const Epoch& from, const Epoch& to, double step) const {
  using Out = std::optional<HorizonState>;
  if (!(step > 0.0)) return bad_step(step);
  auto prev = horizon_at(from);
  if (!prev) return Out();
  if (debug_enabled()) {
    debug("Searching for horizon crossings between {} and {} for satellite {} and sensor {}", iso(from), iso(to),
          sat_id(), sensor_id());
    debug("At {} satellite {} is {:>3} deg elevation to sensor {} traveling at {:.3f} deg/s", iso(prev->epoch), sat_id(),
          display_f64(prev->elements.elevation), sensor_id(), prev->elements.elevation_rate.value_or(0.0));
  }

  // Sample points from + k x step, computed from k (accumulated rounding could skip the
  // last sample of a span).
  double k = 1.0;
  double t = from.days_since_1950 + step;
  while (epoch_order::at_or_before(t, to.days_since_1950)) {
    auto cur = horizon_at(t, from.time_system);
    if (!cur) return Out();
    const double f_prev = prev->elements.elevation - min_el_;
    const double f_cur = cur->elements.elevation - min_el_;
    if (!same_sign(f_prev, f_cur)) {
      if (debug_enabled())
        debug("Detected {:.2f} deg elevation crossing from {:.2f} deg to {:.2f} deg between {} and {} for satellite {} to "
              "sensor {}",
              min_el_, prev->elements.elevation, cur->elements.elevation, iso(prev->epoch), iso(cur->epoch), sat_id(),
              sensor_id());
      const double rate =
          (cur->elements.elevation - prev->elements.elevation) / difference(cur->epoch, prev->epoch).in_seconds();
      const Epoch linear(prev->epoch.days_since_1950 + ((min_el_ - prev->elements.elevation) / rate) / kSecondsPerDay,
                         prev->epoch.time_system);
      const bool reversed =
          epoch_order::strictly_before(cur->epoch.days_since_1950, prev->epoch.days_since_1950);
      const HorizonState& lo = reversed ? *cur : *prev;
      const HorizonState& hi = reversed ? *prev : *cur;
      const Epoch e = clamp(linear, lo.epoch, hi.epoch);
      if (debug_enabled()) debug("Satellite {} estimated horizon crossing to sensor {} at {}", sat_id(), sensor_id(), iso(e));

      if (epoch_order::strictly_before(e.days_since_1950, from.days_since_1950) ||
          epoch_order::strictly_after(e.days_since_1950, to.days_since_1950)) {
        if (debug_enabled())
          debug("Satellite {} estimated horizon crossing to sensor {} at {} is out of bounds ({} - {})", sat_id(),
                sensor_id(), iso(e), iso(from), iso(to));
      } else if (auto refined = refine(lo, hi, e)) {
        const double tr = refined->epoch.days_since_1950;
        if (epoch_order::strictly_before(tr, from.days_since_1950) ||
            epoch_order::strictly_after(tr, to.days_since_1950)) {
          if (debug_enabled())
            debug("Satellite {} refined horizon crossing to sensor {} at {} is out of bounds ({} - {})", sat_id(),
                  sensor_id(), iso(refined->epoch), iso(from), iso(to));
        } else {
          if (debug_enabled())
            debug("Satellite {} refined horizon crossing to sensor {} at {}", sat_id(), sensor_id(),
                  iso(refined->epoch));
          return refined;
        }
      }
    }
    prev = std::move(cur);
    const double next = from.days_since_1950 + (k + 1.0) * step;
    if (!(next > t)) return stalled(sat_id(), sensor_id(), Epoch(t, from.time_system), step);
    t = next;
    k += 1.0;
  }
  return Out();
}

}  // namespace

Result<std::optional<HorizonState>> get_next_horizon_crossing(const Ephemeris& self, const Ephemeris& sensor,
                                                              const Epoch& from, const Epoch& to, double min_el,
                                                              double step_days) {
  EphemerisPairReader lock(sensor, self);
  return Scanner(lock.first(), lock.second(), min_el).next_crossing(from, to, step_days);
}

Result<std::optional<std::vector<HorizonAccess>>> get_horizon_accesses(const Ephemeris& self, const Ephemeris& sensor,
                                                                       double min_el, const TimeSpan& min_duration) {
  using Out = std::optional<std::vector<HorizonAccess>>;
  const double duration_days = min_duration.in_days();
  if (!(duration_days > 0.0))
    return err(fmt::format("Horizon access search needs a positive minimum duration, got {} days", duration_days));

  EphemerisPairReader lock(sensor, self);
  const Scanner scan(lock.first(), lock.second(), min_el);
  const auto& states = lock.second().states;
  if (states.empty()) return Out();
  const Epoch start = states.front().epoch;
  const Epoch end = states.back().epoch;
  const double step = std::fmin(0.5 * duration_days, kScanStepDays);

  const auto h0 = scan.horizon_at(start);
  if (!h0) return Out();

  std::vector<HorizonAccess> accesses;
  auto close_pair = [&](const HorizonState& entry, const HorizonState& exit) {
    const TimeSpan duration = difference(exit.epoch, entry.epoch);
    const bool keep = !(duration < min_duration);
    if (debug_enabled())
      debug("{} satellite {} {:.1f}s access to sensor {} from {} to {}", keep ? "Saved" : "Skipped", scan.sat_id(),
            duration.in_seconds(), scan.sensor_id(), iso(entry.epoch), iso(exit.epoch));
    if (keep) accesses.push_back(HorizonAccess{scan.sat_id(), scan.sensor_id(), entry, exit});
  };

  std::optional<HorizonState> entry;
  std::optional<HorizonState> exit;
  if (h0->elements.elevation > min_el) {
    entry = h0;
    auto c = scan.next_crossing(start, end, step);
    if (!c) return std::move(c).take_error();
    exit = std::move(*c);
    if (!exit) {
      if (debug_enabled())
        debug("Satellite {} is always above sensor {} horizon between {} and {}", scan.sat_id(), scan.sensor_id(),
              iso(start), iso(end));
      const auto h1 = scan.horizon_at(end);
      if (!h1) return Out();
      accesses.push_back(HorizonAccess{scan.sat_id(), scan.sensor_id(), *h0, *h1});
      return Out(std::move(accesses));
    }
  } else {
    auto c = scan.next_crossing(start, end, step);
    if (!c) return std::move(c).take_error();
    entry = std::move(*c);
    if (!entry) {
      if (debug_enabled())
        debug("Satellite {} is never above sensor {} horizon between {} and {}", scan.sat_id(), scan.sensor_id(),
              iso(start), iso(end));
      return Out(std::move(accesses));
    }
  }

  Epoch t = exit ? Epoch(exit->epoch.days_since_1950 + step, exit->epoch.time_system) : start;
  while (epoch_order::at_or_before(t.days_since_1950, end.days_since_1950)) {
    if (entry && exit) {
      close_pair(*entry, *exit);
      entry.reset();
      exit.reset();
    }
    auto found = scan.next_crossing(t, end, step);
    if (!found) return std::move(found).take_error();
    if (!*found) break;
    const HorizonState& c = **found;
    const double rate = c.elements.elevation_rate.value_or(0.0);
    if (rate > 0.0) {
      if (debug_enabled())
        debug("Found satellite {} entry to sensor {} horizon at {}", scan.sat_id(), scan.sensor_id(), iso(c.epoch));
      entry = c;
      exit.reset();
    } else if (rate < 0.0) {
      if (debug_enabled())
        debug("Found satellite {} exit from sensor {} horizon at {}", scan.sat_id(), scan.sensor_id(), iso(c.epoch));
      exit = c;
    }
    const Epoch next(c.epoch.days_since_1950 + step, c.epoch.time_system);
    if (!(next.days_since_1950 > t.days_since_1950)) return stalled(scan.sat_id(), scan.sensor_id(), t, step);
    t = next;
  }

  if (entry && exit) {
    close_pair(*entry, *exit);
  } else if (entry) {
    const auto h1 = scan.horizon_at(end);
    if (!h1) return Out();
    close_pair(*entry, *h1);
  }
  return Out(std::move(accesses));
}

}  // namespace orv
