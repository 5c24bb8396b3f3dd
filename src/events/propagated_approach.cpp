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
// Polishing: stop (s), at most kPolishLimit steps.
constexpr double kPolishStop = 1e-6;
constexpr int kPolishLimit = 8;

using Sample = PairSample;

class Answer {
 public:
  Answer(const PropagatedTrack& a, const PropagatedTrack& b, TimeSystem system, double first, double last)
      : pair_(a, b, system), a_(a), b_(b), first_(first), last_(last) {}

  std::optional<Sample> at(double t) const { return pair_.at(t); }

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
  // position taken by the four-point central difference (PropagatedPair::separation_rate),
  // with p'(t) ~ |d(dr)/dt|^2 + dr . (a_self - a_other) from J2 gravity. The minimum must
  // stay inside the searched span.
  template <class Found>
  void polish(Sample s, Found& found) const {
    double t = s.t;
    Point3 dr = s.dr;
    for (int i = 0; i < kPolishLimit; ++i) {
      const auto rate_at = pair_.separation_rate(t);
      if (!rate_at) break;
      const Point3 rate = *rate_at;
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

  PropagatedPair pair_;
  const PropagatedTrack& a_;
  const PropagatedTrack& b_;
  double first_, last_;
};

// The search on the locked states of a pair the propagated search fits.
std::optional<CloseApproach> search_locked(const EphemerisPairReader& lock, const PropagatedTrack& self,
                                           const PropagatedTrack& other, double distance_threshold) {
  const auto A = lock.first().states;
  const auto B = lock.second().states;
  const TimeSystem system = A.front().epoch.time_system;
  const auto span = common_span(A, B, self.window);
  if (!span) return std::nullopt;
  const auto [first, last] = *span;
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
    const Bezier<3> q = piece_separation(A, ka, B, kb, u0, u1);
    if (!separation_may_reach(q, distance_threshold + static_cast<double>(self.error.bounds[ka]) +
                                     static_cast<double>(other.error.bounds[kb])))
      continue;
    const PieceCurves c = piece_curves(A, ka, B, kb, self, other, u0, u1);
    if (!estimated_separation_may_reach(c.q, c.ea, c.eb, c.residual, distance_threshold)) continue;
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
  return get_close_approach(self.ephemeris, other.ephemeris, distance_threshold, self.window);
}

}  // namespace orv
