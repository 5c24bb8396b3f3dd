#include "src/events/propagated_approach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/elements/ephemeris/bezier.h"
#include "src/elements/ephemeris/epoch_order.h"
#include "src/elements/ephemeris/interpolation.h"
#include "src/events/close_approach_search.h"
#include "src/events/separation_bound.h"

namespace orv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Regula falsi stops once the bracket is narrower than this (s), or after kBracketLimit
// steps.
constexpr double kBracketWidth = 1e-4;
constexpr int kBracketLimit = 60;
// Inner samples of a piece over which g does not change sign.
constexpr int kInnerSamples = 4;
// Polishing: step of the central difference (s), stop (s), at most kPolishLimit steps.
constexpr double kDifferenceStep = 4.0;
constexpr double kPolishStop = 1e-6;
constexpr int kPolishLimit = 8;

// The relative state of the two propagated trajectories at day count t.
struct Sample {
  double t;     // days
  Point3 dr;    // km
  Point3 dv;    // km/s (from the propagators' velocities)
  Point3 ra;    // self's position (km)
  Point3 rb;    // other's position (km)
  double g;     // dr.dv (km^2/s)
};

class Answer {
 public:
  Answer(const PropagatedTrack& a, const PropagatedTrack& b, TimeSystem system, double first, double last)
      : a_(a), b_(b), system_(system), first_(first), last_(last) {}

  std::optional<Sample> at(double t) const {
    const auto sa = a_.propagate(Epoch(t, system_));
    if (!sa) return std::nullopt;
    const auto sb = b_.propagate(Epoch(t, system_));
    if (!sb) return std::nullopt;
    Sample s;
    s.t = t;
    s.ra = to_point(sa->position);
    s.rb = to_point(sb->position);
    s.dr = s.ra - s.rb;
    s.dv = to_point(sa->velocity) - to_point(sb->velocity);
    s.g = s.dr.dot(s.dv);
    return s;
  }

  // The relative position at t (km); none where a propagator fails.
  std::optional<Point3> separation(double t) const {
    const auto sa = a_.propagate(Epoch(t, system_));
    if (!sa) return std::nullopt;
    const auto sb = b_.propagate(Epoch(t, system_));
    if (!sb) return std::nullopt;
    return to_point(sa->position) - to_point(sb->position);
  }

  // Every minimum of the propagated separation inside [lo, hi] that may lie under
  // `threshold`, passed to found(t, distance) in time order.
  template <class Found>
  void search_piece(double lo, double hi, double threshold, Found&& found) const {
    const auto s0 = at(lo);
    const auto s1 = at(hi);
    if (!s0 || !s1) return;
    if (s0->g < 0.0 && !(s1->g < 0.0)) {
      locate(*s0, *s1, threshold, found);
      return;
    }
    std::optional<Sample> prev = s0;
    for (int i = 1; i <= kInnerSamples; ++i) {
      const auto next = i == kInnerSamples ? s1 : at(lo + (hi - lo) * i / kInnerSamples);
      if (!next) return;
      if (prev->g < 0.0 && !(next->g < 0.0)) locate(*prev, *next, threshold, found);
      prev = next;
    }
  }

 private:
  // The root of g in [lo, hi] (g(lo) < 0 <= g(hi)) by regula falsi with the Illinois
  // modification (Dowell & Jarratt, BIT 11 (1971) 168-174), then polished when the
  // separation there may lie under the threshold.
  template <class Found>
  void locate(Sample lo, Sample hi, double threshold, Found& found) const {
    double glo = lo.g, ghi = hi.g;
    int side = 0;
    std::optional<Sample> best;
    for (int i = 0; i < kBracketLimit; ++i) {
      if ((hi.t - lo.t) * kSecondsPerDay < kBracketWidth) break;
      double t = lo.t + (hi.t - lo.t) * (-glo / (ghi - glo));
      if (!(t > lo.t && t < hi.t)) t = 0.5 * (lo.t + hi.t);
      const auto s = at(t);
      if (!s) return;
      best = s;
      if (s->g == 0.0) break;
      if (s->g < 0.0) {
        lo = *s, glo = s->g;
        if (side == -1) ghi *= 0.5;
        side = -1;
      } else {
        hi = *s, ghi = s->g;
        if (side == 1) glo *= 0.5;
        side = 1;
      }
    }
    if (!best) best = std::fabs(lo.g) < std::fabs(hi.g) ? lo : hi;
    const double d = best->dr.norm();
    // Where the propagators' velocities depart from the derivative of their positions by
    // up to m (km/s), the root of dr.dv lies within d m / |dv|^2 of the minimum, whose
    // separation is then at most d m^2 / (2 |dv|^2) smaller.
    const double m = a_.error.velocity_mismatch + b_.error.velocity_mismatch;
    const double dv2 = best->dv.norm2();
    const double shift = dv2 > 0.0 ? d * m * m / (2.0 * dv2) : std::numeric_limits<double>::infinity();
    if (!(d - shift - 1e-6 < threshold)) return;
    polish(*best, found);
  }

  // Newton's method on p(t) = dr . d(dr)/dt, the derivative of the propagated relative
  // position taken by the four-point central difference
  //   (8 (dr(t + k) - dr(t - k)) - (dr(t + 2k) - dr(t - 2k))) / (12 k),  k = kDifferenceStep,
  // with p'(t) ~ |d(dr)/dt|^2 + dr . (a_self - a_other) from J2 gravity. The minimum must
  // stay inside the searched span.
  template <class Found>
  void polish(Sample s, Found& found) const {
    double t = s.t;
    Point3 dr = s.dr;
    for (int i = 0; i < kPolishLimit; ++i) {
      const double k = kDifferenceStep / kSecondsPerDay;
      const auto p1 = separation(t + k), m1 = separation(t - k);
      const auto p2 = separation(t + 2.0 * k), m2 = separation(t - 2.0 * k);
      if (!p1 || !m1 || !p2 || !m2) break;
      const Point3 rate = ((*p1 - *m1) * 8.0 - (*p2 - *m2)) * (1.0 / (12.0 * kDifferenceStep));
      const double slope = rate.norm2() + dr.dot(j2_acceleration(s.ra) - j2_acceleration(s.rb));
      if (!(slope > 0.0)) break;
      const double step = -dr.dot(rate) / slope;  // s
      if (!std::isfinite(step)) break;
      const double next = t + step / kSecondsPerDay;
      const auto moved = at(next);
      if (!moved) break;
      t = next;
      s = *moved;
      dr = moved->dr;
      if (std::fabs(step) < kPolishStop) break;
    }
    if (!epoch_order::at_or_before(first_, t) || !epoch_order::at_or_before(t, last_)) return;
    found(t, dr.norm());
  }

  const PropagatedTrack& a_;
  const PropagatedTrack& b_;
  TimeSystem system_;
  double first_, last_;
};

// One ephemeris over the piece [u0, u1] of its interval [s0, s1]: the interpolated
// positions and velocities at both ends (the stored states where the piece is the
// interval).
struct PieceEnds {
  Point3 r0, v0, r1, v1;
};

PieceEnds piece_ends(const CartesianState& s0, const CartesianState& s1, double u0, double u1) {
  if (u0 == s0.epoch.days_since_1950 && u1 == s1.epoch.days_since_1950)
    return {to_point(s0.position), to_point(s0.velocity), to_point(s1.position), to_point(s1.velocity)};
  const CartesianState c0 = hermite_interpolate(s0, s1, s0.epoch.time_system, u0);
  const CartesianState c1 = hermite_interpolate(s0, s1, s0.epoch.time_system, u1);
  return {to_point(c0.position), to_point(c0.velocity), to_point(c1.position), to_point(c1.velocity)};
}

// The estimated interpolation error of the interval [s0, s1] over its piece [u0, u1].
Bezier<7> piece_error(const CartesianState& s0, const CartesianState& s1, const IntervalError& e, double u0,
                      double u1) {
  const double t0 = s0.epoch.days_since_1950, t1 = s1.epoch.days_since_1950;
  if (u0 == t0 && u1 == t1) return e.curve();
  return restrict_bezier(e.curve(), (u0 - t0) / (t1 - t0), (u1 - t0) / (t1 - t0));
}

// The interpolated separation of two pieces as a cubic over [u0, u1] (days).
Bezier<3> separation_of(const PieceEnds& a, const PieceEnds& b, double u0, double u1) {
  const double third = (u1 - u0) * kSecondsPerDay / 3.0;
  const Point3 d0 = a.r0 - b.r0, d1 = a.r1 - b.r1;
  return {d0, d0 + (a.v0 - b.v0) * third, d1 - (a.v1 - b.v1) * third, d1};
}

// The index k of the interval [k, k + 1] of `states` that holds the piece starting at t,
// from `k` on.
std::size_t interval_of(std::span<const CartesianState> states, double t, std::size_t k) {
  while (k + 2 < states.size() && epoch_order::at_or_before(states[k + 1].epoch.days_since_1950, t)) ++k;
  return k;
}

// True when the propagated search can run on the locked states: both tracks with a
// propagator and an estimate that fits, at least two states each, one time system.
bool propagated_search_fits(std::span<const CartesianState> A, std::span<const CartesianState> B,
                            const PropagatedTrack& self, const PropagatedTrack& other) {
  if (A.size() < 2 || B.size() < 2 || !self.error.fits(A.size()) || !other.error.fits(B.size()) ||
      !self.propagate || !other.propagate)
    return false;
  const TimeSystem system = A.front().epoch.time_system;
  for (const auto& s : A)
    if (s.epoch.time_system != system) return false;
  for (const auto& s : B)
    if (s.epoch.time_system != system) return false;
  return true;
}

// Piece boundaries: the stored epochs of both inside [first, last] (those of A alone where
// both hold the same epochs, as ephemerides of one grid do).
std::vector<double> piece_bounds(std::span<const CartesianState> A, std::span<const CartesianState> B, double first,
                                 double last) {
  std::vector<double> bounds;
  bool same_epochs = A.size() == B.size();
  for (std::size_t k = 0; same_epochs && k < A.size(); ++k)
    same_epochs = A[k].epoch.days_since_1950 == B[k].epoch.days_since_1950;
  if (same_epochs) {
    bounds.reserve(A.size());
    for (const auto& s : A) bounds.push_back(s.epoch.days_since_1950);
    return bounds;
  }
  std::vector<double> cuts;
  cuts.reserve(A.size() + B.size());
  for (const auto& s : A) cuts.push_back(s.epoch.days_since_1950);
  for (const auto& s : B) cuts.push_back(s.epoch.days_since_1950);
  std::sort(cuts.begin(), cuts.end());
  bounds.reserve(cuts.size());
  bounds.push_back(first);
  for (double c : cuts) {
    if (!epoch_order::strictly_before(bounds.back(), c)) continue;
    if (!epoch_order::strictly_before(c, last)) break;
    bounds.push_back(c);
  }
  if (epoch_order::strictly_before(bounds.back(), last)) bounds.push_back(last);
  return bounds;
}

// The search on the locked states of a pair the propagated search fits.
std::optional<CloseApproach> search_locked(const EphemerisPairReader& lock, const PropagatedTrack& self,
                                           const PropagatedTrack& other, double distance_threshold) {
  const auto A = lock.first().states;
  const auto B = lock.second().states;
  const TimeSystem system = A.front().epoch.time_system;
  const double first = A.front().epoch.days_since_1950;
  // Other must cover self's first epoch, as for the interpolated scan.
  if (!epoch_order::at_or_before(B.front().epoch.days_since_1950, first) ||
      !epoch_order::at_or_before(first, B.back().epoch.days_since_1950))
    return std::nullopt;
  const double last = std::fmin(A.back().epoch.days_since_1950, B.back().epoch.days_since_1950);
  const std::vector<double> bounds = piece_bounds(A, B, first, last);

  const Answer answer(self, other, system, first, last);
  double best = std::numeric_limits<double>::max();
  double best_epoch = first;
  bool found = false;
  std::size_t ka = 0, kb = 0;
  for (std::size_t p = 0; p + 1 < bounds.size(); ++p) {
    const double u0 = bounds[p], u1 = bounds[p + 1];
    ka = interval_of(A, u0, ka);
    kb = interval_of(B, u0, kb);
    // A quick look: the interpolated separation against the threshold widened by both
    // whole error bounds; then the estimated separation.
    const Bezier<3> q =
        separation_of(piece_ends(A[ka], A[ka + 1], u0, u1), piece_ends(B[kb], B[kb + 1], u0, u1), u0, u1);
    if (!separation_may_reach(q, distance_threshold + static_cast<double>(self.error.bounds[ka]) +
                                     static_cast<double>(other.error.bounds[kb])))
      continue;
    const IntervalError ea = self.error.interval(A[ka], A[ka + 1]);
    const IntervalError eb = other.error.interval(B[kb], B[kb + 1]);
    if (!estimated_separation_may_reach(q, piece_error(A[ka], A[ka + 1], ea, u0, u1),
                                        piece_error(B[kb], B[kb + 1], eb, u0, u1), ea.residual + eb.residual,
                                        distance_threshold))
      continue;
    answer.search_piece(u0, u1, distance_threshold, [&](double t, double d) {
      if (d < best) {
        best = d;
        best_epoch = t;
        found = true;
      }
    });
  }
  if (!found || !(distance_threshold > best)) return std::nullopt;
  return CloseApproach{lock.first().satellite_id, lock.second().satellite_id, Epoch(best_epoch, system), best};
}

}  // namespace

Result<std::optional<CloseApproach>> get_propagated_close_approach(const PropagatedTrack& self,
                                                                   const PropagatedTrack& other,
                                                                   double distance_threshold) {
  {
    EphemerisPairReader lock(self.ephemeris, other.ephemeris);
    const auto A = lock.first().states;
    if (A.empty()) return std::optional<CloseApproach>();
    if (propagated_search_fits(A, lock.second().states, self, other))
      return search_locked(lock, self, other, distance_threshold);
  }
  return get_close_approach(self.ephemeris, other.ephemeris, distance_threshold);
}

}  // namespace orv
