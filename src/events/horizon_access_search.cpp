#include "src/events/horizon_access_search.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/elements/ephemeris/epoch_order.h"
#include "src/events/scan_step.h"
#include "src/lib/float_text.h"
#include "src/lib/log.h"
#include "src/lib/panic.h"
#include "src/time/step_grid.h"

namespace orv {

namespace {

constexpr const char* kLogTarget = "orvantis::elements::ephemeris";
constexpr double kSecondsPerDay = 86400.0;
constexpr double kElevationTolerance = 1e-10;         // deg
constexpr double kRateGuard = 1e-10;                  // deg/s
constexpr double kBracketStop = 1e-6;                 // s
// Newton steps kept in their bracket by bisection: enough to halve a 10-minute bracket
// below kBracketStop.
constexpr int kRefineRounds = 64;
constexpr int kTurnRounds = 100;

bool debug_enabled() { return log::enabled(log::Level::Debug, kLogTarget); }

template <class... A>
void debug(fmt::format_string<A...> format, A&&... args) {
  log::emit(log::Level::Debug, kLogTarget, fmt::format(format, std::forward<A>(args)...));
}

std::string iso(const Epoch& e) { return e.to_iso(); }

// later - earlier (earlier converted into later's time system); a pair that cannot be
// converted is a broken invariant.
TimeSpan difference(const Epoch& later, const Epoch& earlier) {
  auto d = later.minus(earlier);
  if (!d) throw unwrap_failed("\"" + d.error() + "\"");
  return *d;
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

// A scan point: the requested day count, the horizon state there and its elevation above
// the minimum (deg).
struct Sample {
  double t;
  HorizonState h;
  double f;

  bool above() const { return f > 0.0; }
  // deg/s; NaN when the state carries no rate.
  double rate() const { return h.elements.elevation_rate.value_or(std::nan("")); }
};

// Where the states of one side come from: an ephemeris read under its locks, or a function
// of the epoch (a propagator, a site).
struct StateSource {
  const std::string& id;
  std::function<std::optional<CartesianState>(double days, TimeSystem system)> state_at;

  static StateSource of(const EphemerisView& view) {
    return StateSource{view.satellite_id, [&view](double days, TimeSystem system) { return view.state_at(days, system); }};
  }
};

// A crossing of the minimum elevation: the refined state, and whether the satellite rises
// through it (else it sets).
struct Crossing {
  HorizonState state;
  bool rising;
};

// The search over locked views: sensor and satellite states, the minimum elevation.
//
// Between two scan points the elevation is taken to turn at most once. A turn is found
// where the elevation rate changes sign between the points (regula falsi on the rate), and
// splits the interval in two; every part whose ends lie on either side of min_el ("above"
// is strictly above) holds one crossing, refined by Newton's method on the elevation rate
// inside the part's bracket. So a pass that begins and ends between two scan points is
// seen through its culmination, and a dip below min_el between two points above it
// through its lowest point.
class Scanner {
 public:
  Scanner(const StateSource& sensor, const StateSource& sat, double min_el) : sensor_(sensor), sat_(sat), min_el_(min_el) {}

  // Elevation (and the rest) of the satellite from the sensor at a day count.
  std::optional<HorizonState> horizon_at(double days, TimeSystem system) const {
    const auto s = sensor_.state_at(days, system);
    if (!s) return std::nullopt;
    const auto t = sat_.state_at(days, system);
    if (!t) return std::nullopt;
    return HorizonState::from_teme_states(*s, *t);
  }

  std::optional<Sample> sample(double days, TimeSystem system) const {
    auto h = horizon_at(days, system);
    if (!h) return std::nullopt;
    const double f = h->elements.elevation - min_el_;
    return Sample{days, std::move(*h), f};
  }

  // Appends the crossings between scan points p and q (p before q) to `out`, in time order.
  // False when an interpolation fails.
  bool crossings_between(const Sample& p, const Sample& q, TimeSystem system, std::vector<Crossing>& out) const;

  Result<std::optional<HorizonState>> next_crossing(const Epoch& from, const Epoch& to, double step) const;

  const std::string& sat_id() const { return sat_.id; }
  const std::string& sensor_id() const { return sensor_.id; }

 private:
  // The turning point of the elevation between p and q, whose rates have opposite signs.
  std::optional<Sample> turning_point(const Sample& p, const Sample& q, TimeSystem system) const;
  // The crossing between a and b (a before b, on either side of min_el) from the estimate x0.
  std::optional<HorizonState> refine(const Sample& a, const Sample& b, double x0, TimeSystem system) const;

  const StateSource& sensor_;
  const StateSource& sat_;
  double min_el_;
};

std::optional<Sample> Scanner::turning_point(const Sample& p, const Sample& q, TimeSystem system) const {
  // Regula falsi with the Illinois modification (Dowell & Jarratt, BIT 11 (1971) 168-174)
  // on the elevation rate; the root stays inside [lo, hi] throughout.
  double lo = p.t, g_lo = p.rate();
  double hi = q.t, g_hi = q.rate();
  int side = 0;
  std::optional<Sample> m;
  for (int round = 0; round < kTurnRounds; ++round) {
    double t = lo + (hi - lo) * (g_lo / (g_lo - g_hi));
    if (!(t > lo && t < hi)) t = lo + 0.5 * (hi - lo);
    m = sample(t, system);
    if (!m) return std::nullopt;
    const double g = m->rate();
    if (!(g != 0.0)) break;  // zero, or no rate
    if (std::signbit(g) == std::signbit(g_lo)) {
      lo = t, g_lo = g;
      if (side == -1) g_hi *= 0.5;
      side = -1;
    } else {
      hi = t, g_hi = g;
      if (side == 1) g_lo *= 0.5;
      side = 1;
    }
    if ((hi - lo) * kSecondsPerDay < kBracketStop) break;
  }
  if (m && debug_enabled())
    debug("Satellite {} turns at {:.2f} deg elevation to sensor {} at {}", sat_id(), m->h.elements.elevation,
          sensor_id(), iso(m->h.epoch));
  return m;
}

std::optional<HorizonState> Scanner::refine(const Sample& lo, const Sample& hi, double x0, TimeSystem system) const {
  if (std::fabs(lo.f) < kElevationTolerance) return lo.h;
  if (std::fabs(hi.f) < kElevationTolerance) return hi.h;
  double a = lo.t, b = hi.t;
  const bool a_above = lo.above();
  double x = x0 < a ? a : (x0 > b ? b : x0);
  if (std::isnan(x)) x = a + 0.5 * (b - a);
  auto h = horizon_at(x, system);
  if (!h) return std::nullopt;
  for (int round = 0; round < kRefineRounds; ++round) {
    const double f = h->elements.elevation - min_el_;
    if (std::fabs(f) < kElevationTolerance) return h;
    if (x > a && x < b) {
      if ((f > 0.0) == a_above) {
        a = x;
      } else {
        b = x;
      }
    }
    if ((b - a) * kSecondsPerDay < kBracketStop) return h;
    // Newton's step is kept when it stays strictly inside the bracket, else the bracket is
    // halved.
    const double rate = h->elements.elevation_rate.value_or(0.0);
    double xn = std::nan("");
    if (std::fabs(rate) > kRateGuard) {
      const double correction = f / rate;  // s
      // Converged: the step is below the resolution at which the bracket stops too (a day
      // count near 3e4 resolves 3e-7 s, too coarse for 1e-10 deg at LEO elevation rates).
      if (std::fabs(correction) < kBracketStop) return h;
      xn = x - correction / kSecondsPerDay;
    }
    if (!(xn > a && xn < b)) xn = a + 0.5 * (b - a);
    x = xn;
    h = horizon_at(x, system);
    if (!h) return std::nullopt;
  }
  return h;
}

bool Scanner::crossings_between(const Sample& p, const Sample& q, TimeSystem system,
                                std::vector<Crossing>& out) const {
  std::optional<Sample> m;
  const double rp = p.rate(), rq = q.rate();
  if (!std::isnan(rp) && !std::isnan(rq) && std::signbit(rp) != std::signbit(rq)) {
    m = turning_point(p, q, system);
    if (!m) return false;
  }
  auto part = [&](const Sample& a, const Sample& b) {
    if (a.above() == b.above()) return true;
    if (debug_enabled())
      debug("Detected {:.2f} deg elevation crossing from {:.2f} deg to {:.2f} deg between {} and {} for satellite {} "
            "to sensor {}",
            min_el_, p.h.elements.elevation, q.h.elements.elevation, iso(p.h.epoch), iso(q.h.epoch), sat_id(),
            sensor_id());
    // Linear estimate between the ends of the bracket.
    const double x0 = a.t + (b.t - a.t) * (a.f / (a.f - b.f));
    if (debug_enabled())
      debug("Satellite {} estimated horizon crossing to sensor {} at {}", sat_id(), sensor_id(),
            iso(Epoch(x0, system)));
    auto c = refine(a, b, x0, system);
    if (!c) return false;
    if (debug_enabled())
      debug("Satellite {} refined horizon crossing to sensor {} at {}", sat_id(), sensor_id(), iso(c->epoch));
    out.push_back(Crossing{std::move(*c), b.above()});
    return true;
  };
  if (m) return part(p, *m) && part(*m, q);
  return part(p, q);
}

Result<std::optional<HorizonState>> Scanner::next_crossing(const Epoch& from, const Epoch& to, double step) const {
  using Out = std::optional<HorizonState>;
  if (!(step > 0.0)) return bad_step(step);
  const TimeSystem system = from.time_system;
  auto prev = sample(from.days_since_1950, system);
  if (!prev) return Out();
  if (debug_enabled()) {
    debug("Searching for horizon crossings between {} and {} for satellite {} and sensor {}", iso(from), iso(to),
          sat_id(), sensor_id());
    debug("At {} satellite {} is {:>3} deg elevation to sensor {} traveling at {:.3f} deg/s", iso(prev->h.epoch),
          sat_id(), display_f64(prev->h.elements.elevation), sensor_id(),
          prev->h.elements.elevation_rate.value_or(0.0));
  }
  // Scan points from + k x step, computed from k (accumulated rounding could skip the last
  // point of a span), and `to` itself.
  std::vector<Crossing> found;
  for (double k = 1.0; epoch_order::strictly_before(prev->t, to.days_since_1950); k += 1.0) {
    double t = from.days_since_1950 + k * step;
    if (!epoch_order::strictly_before(t, to.days_since_1950)) t = to.days_since_1950;
    if (!(t > prev->t)) return stalled(sat_id(), sensor_id(), Epoch(prev->t, system), step);
    auto cur = sample(t, system);
    if (!cur) return Out();
    if (!crossings_between(*prev, *cur, system, found)) return Out();
    if (!found.empty()) return Out(std::move(found.front().state));
    prev = std::move(cur);
  }
  return Out();
}

// Every access over [start, end] sampled every `step` days (and at end), as described in
// the header. A sample that cannot be had ends the scan: with `stop_at_gap` the accesses
// found until then are given, the span ending at the last sample; otherwise none.
Result<std::optional<std::vector<HorizonAccess>>> accesses_over(const Scanner& scan, const Epoch& start,
                                                                const Epoch& end, double step,
                                                                const TimeSpan& min_duration, bool stop_at_gap) {
  using Out = std::optional<std::vector<HorizonAccess>>;
  auto prev = scan.sample(start.days_since_1950, start.time_system);
  if (!prev) return Out();
  const HorizonState h0 = prev->h;
  if (debug_enabled()) {
    debug("Searching for horizon crossings between {} and {} for satellite {} and sensor {}", iso(start), iso(end),
          scan.sat_id(), scan.sensor_id());
    debug("At {} satellite {} is {:>3} deg elevation to sensor {} traveling at {:.3f} deg/s", iso(h0.epoch),
          scan.sat_id(), display_f64(h0.elements.elevation), scan.sensor_id(),
          h0.elements.elevation_rate.value_or(0.0));
  }

  std::vector<HorizonAccess> accesses;
  auto close_pair = [&](const HorizonState& entry, const HorizonState& exit) {
    const TimeSpan duration = difference(exit.epoch, entry.epoch);
    const bool keep = !(duration < min_duration);
    if (debug_enabled())
      debug("{} satellite {} {:.1f}s access to sensor {} from {} to {}", keep ? "Saved" : "Skipped", scan.sat_id(),
            duration.in_seconds(), scan.sensor_id(), iso(entry.epoch), iso(exit.epoch));
    if (keep) accesses.push_back(HorizonAccess{scan.sat_id(), scan.sensor_id(), entry, exit});
  };

  // One pass over the span: scan points start + k x step (computed from k) and the span end
  // itself, every crossing between neighbours in time order. Visible at the start means
  // strictly above the minimum there.
  const bool visible_at_start = prev->above();
  std::optional<HorizonState> entry;
  if (visible_at_start) entry = h0;
  bool crossed = false;
  Epoch scanned_to = end;
  std::vector<Crossing> found;
  for (double k = 1.0; epoch_order::strictly_before(prev->t, end.days_since_1950); k += 1.0) {
    double t = start.days_since_1950 + k * step;
    const bool last = !epoch_order::strictly_before(t, end.days_since_1950);
    if (last) t = end.days_since_1950;
    if (!(t > prev->t)) return stalled(scan.sat_id(), scan.sensor_id(), Epoch(prev->t, start.time_system), step);
    const TimeSystem system = last ? end.time_system : start.time_system;
    auto cur = scan.sample(t, system);
    found.clear();
    if (!cur || !scan.crossings_between(*prev, *cur, system, found)) {
      if (!stop_at_gap) return Out();
      scanned_to = Epoch(prev->t, system);
      break;
    }
    for (Crossing& c : found) {
      crossed = true;
      if (debug_enabled())
        debug("Found satellite {} {} sensor {} horizon at {}", scan.sat_id(), c.rising ? "entry to" : "exit from",
              scan.sensor_id(), iso(c.state.epoch));
      if (c.rising) {
        entry = std::move(c.state);
      } else if (entry) {
        close_pair(*entry, c.state);
        entry.reset();
      }
    }
    prev = std::move(cur);
  }

  if (!crossed) {
    if (debug_enabled())
      debug("Satellite {} is {} above sensor {} horizon between {} and {}", scan.sat_id(),
            visible_at_start ? "always" : "never", scan.sensor_id(), iso(start), iso(scanned_to));
    // Above throughout: one access over the whole span, whatever its length.
    if (visible_at_start) accesses.push_back(HorizonAccess{scan.sat_id(), scan.sensor_id(), h0, prev->h});
    return Out(std::move(accesses));
  }
  // Still above at the span end: the access ends there.
  if (entry) close_pair(*entry, prev->h);
  return Out(std::move(accesses));
}

Error bad_duration(double duration_days) {
  return err(fmt::format("Horizon access search needs a positive minimum duration, got {} days", duration_days));
}

}  // namespace

Result<std::optional<HorizonState>> get_next_horizon_crossing(const Ephemeris& self, const Ephemeris& sensor,
                                                              const Epoch& from, const Epoch& to, double min_el,
                                                              double step_days) {
  EphemerisPairReader lock(sensor, self);
  const StateSource sensor_states = StateSource::of(lock.first());
  const StateSource sat_states = StateSource::of(lock.second());
  return Scanner(sensor_states, sat_states, min_el).next_crossing(from, to, step_days);
}

Result<std::optional<std::vector<HorizonAccess>>> get_horizon_accesses(const Ephemeris& self, const Ephemeris& sensor,
                                                                       double min_el, const TimeSpan& min_duration) {
  using Out = std::optional<std::vector<HorizonAccess>>;
  const double duration_days = min_duration.in_days();
  if (!(duration_days > 0.0)) return bad_duration(duration_days);

  EphemerisPairReader lock(sensor, self);
  const StateSource sensor_states = StateSource::of(lock.first());
  const StateSource sat_states = StateSource::of(lock.second());
  const Scanner scan(sensor_states, sat_states, min_el);
  const auto& states = lock.second().states;
  if (states.empty()) return Out();
  const double step = std::fmin(0.5 * duration_days, kScanStepDays);
  const Epoch start = states.front().epoch;
  const Epoch end = states.back().epoch;
  if (auto bounded = check_grid_extent(start.days_since_1950, end.days_since_1950, step, "Horizon access",
                                       GridEnd::kAtLast);
      !bounded)
    return std::move(bounded).take_error();
  return accesses_over(scan, start, end, step, min_duration, false);
}

double propagated_access_step_days(double min_duration_days) {
  constexpr double kLeastStepDays = 1.0 / 1440.0;  // one minute
  return std::fmin(std::fmax(0.5 * min_duration_days, kLeastStepDays), kScanStepDays);
}

Result<std::vector<HorizonAccess>> get_propagated_horizon_accesses(const std::string& satellite_id,
                                                                   const EpochStates& satellite,
                                                                   const std::string& site_id,
                                                                   const EpochStates& site, const Epoch& start,
                                                                   const Epoch& end, double min_el,
                                                                   const TimeSpan& min_duration) {
  const double duration_days = min_duration.in_days();
  if (!(duration_days > 0.0)) return bad_duration(duration_days);
  auto from = [](const EpochStates& f) {
    return [&f](double days, TimeSystem system) { return f(Epoch(days, system)); };
  };
  const StateSource sensor_states{site_id, from(site)};
  const StateSource sat_states{satellite_id, from(satellite)};
  const Scanner scan(sensor_states, sat_states, min_el);
  const double step = propagated_access_step_days(duration_days);
  // An end before start: the window is the instant at start.
  const Epoch last = end.days_since_1950 < start.days_since_1950 ? start : end;
  auto found = accesses_over(scan, start, last, step, min_duration, true);
  if (!found) return std::move(found).take_error();
  if (!*found) return std::vector<HorizonAccess>();
  return std::move(**found);
}

}  // namespace orv
