#include "src/events/propagated_proximity.h"

#include <cmath>
#include <limits>
#include <vector>

#include "src/events/separation_bound.h"

namespace orv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Samples of a searched piece: its ends and kInnerSamples - 1 points between.
constexpr int kInnerSamples = 4;
// Regula falsi stops once the bracket is narrower than this (s), or after kBracketLimit
// steps.
constexpr double kBracketWidth = 1e-4;
constexpr int kBracketLimit = 80;

// The propagated separation at t and p = dr . d(dr)/dt (km^2/s) from the positions.
struct Turn {
  double t;
  double distance;
  double p;
};

class Extremes {
 public:
  Extremes(const PropagatedTrack& a, const PropagatedTrack& b, TimeSystem system, double threshold)
      : pair_(a, b, system), threshold_(threshold) {}

  double maximum = 0.0;
  double minimum = std::numeric_limits<double>::max();
  bool failed = false;  // a propagator gave no state inside the span

  // Takes a separation; false once the maximum exceeds the threshold.
  bool take(double d) {
    if (std::isnan(d)) return !(failed = true);
    if (d > maximum) maximum = d;
    if (d < minimum) minimum = d;
    return !(maximum > threshold_);
  }
  bool within() const { return !failed && !(maximum > threshold_); }

  // The stationary points of the separation inside [lo, hi] where p goes from positive to
  // negative (maxima, `maxima` true) or from negative to positive (minima); every sample
  // and located point is taken. False once the maximum exceeds the threshold or a
  // propagator fails.
  bool search_piece(double lo, double hi, bool maxima) {
    std::optional<Turn> prev;
    for (int i = 0; i <= kInnerSamples; ++i) {
      const double t = i == kInnerSamples ? hi : lo + (hi - lo) * i / kInnerSamples;
      const auto cur = turn_at(t);
      if (!cur || !take(cur->distance)) return false;
      if (prev && (maxima ? (prev->p > 0.0 && !(cur->p > 0.0)) : (prev->p < 0.0 && !(cur->p < 0.0)))) {
        const auto located = locate(*prev, *cur);
        if (!located || !take(located->distance)) return false;
      }
      prev = cur;
    }
    return true;
  }

 private:
  std::optional<Turn> turn_at(double t) const {
    const auto dr = pair_.separation(t);
    const auto rate = pair_.separation_rate(t);
    if (!dr || !rate) return std::nullopt;
    return Turn{t, dr->norm(), dr->dot(*rate)};
  }

  // The root of p between lo and hi (p changes sign), by regula falsi with the Illinois
  // modification (Dowell & Jarratt, BIT 11 (1971) 168-174).
  std::optional<Turn> locate(Turn lo, Turn hi) const {
    const bool lo_positive = lo.p > 0.0;
    double plo = lo.p, phi = hi.p;
    int side = 0;
    Turn best = std::fabs(lo.p) < std::fabs(hi.p) ? lo : hi;
    for (int i = 0; i < kBracketLimit; ++i) {
      if ((hi.t - lo.t) * kSecondsPerDay < kBracketWidth) break;
      double t = lo.t + (hi.t - lo.t) * (plo / (plo - phi));
      if (!(t > lo.t && t < hi.t)) t = 0.5 * (lo.t + hi.t);
      const auto s = turn_at(t);
      if (!s) return std::nullopt;
      best = *s;
      if (s->p == 0.0) break;
      if ((s->p > 0.0) == lo_positive) {
        lo = *s, plo = s->p;
        if (side == -1) phi *= 0.5;
        side = -1;
      } else {
        hi = *s, phi = s->p;
        if (side == 1) plo *= 0.5;
        side = 1;
      }
    }
    return best;
  }

  PropagatedPair pair_;
  double threshold_;
};

// The separation of the stored states of both ephemerides at u when both store one there,
// else the propagated one (NaN where a propagator fails).
double node_distance(std::span<const CartesianState> A, std::size_t ka, std::span<const CartesianState> B,
                     std::size_t kb, double u, const PropagatedPair& pair) {
  if (A[ka].epoch.days_since_1950 == u && B[kb].epoch.days_since_1950 == u)
    return A[ka].position.distance(B[kb].position);
  const auto dr = pair.separation(u);
  return dr ? dr->norm() : std::nan("");
}

std::optional<ProximityEvent> search_locked(const EphemerisPairReader& lock, const PropagatedTrack& self,
                                            const PropagatedTrack& other, double distance_threshold) {
  const auto A = lock.first().states;
  const auto B = lock.second().states;
  const TimeSystem system = A.front().epoch.time_system;
  const auto span = common_span(A, B, self.window);
  if (!span || !(distance_threshold >= 0.0)) return std::nullopt;
  const auto [first, last] = *span;
  const std::vector<double> bounds = piece_bounds(A, B, first, last);
  const PropagatedPair pair(self, other, system);
  Extremes x(self, other, system, distance_threshold);

  // The pieces: their interval indices.
  std::vector<std::pair<std::size_t, std::size_t>> at(bounds.size());
  std::size_t ka = 0, kb = 0;
  for (std::size_t p = 0; p < bounds.size(); ++p) {
    ka = interval_of(A, bounds[p], ka);
    kb = interval_of(B, bounds[p], kb);
    at[p] = {ka, kb};
  }
  for (std::size_t p = 0; p < bounds.size(); ++p) {
    auto [a, b] = at[p];
    // The last boundary ends the last interval.
    if (A[a + 1].epoch.days_since_1950 == bounds[p]) ++a;
    if (B[b + 1].epoch.days_since_1950 == bounds[p]) ++b;
    if (!x.take(node_distance(A, a, B, b, bounds[p], pair))) return std::nullopt;
  }
  const std::size_t pieces = bounds.size() - 1;
  for (const bool maxima : {true, false}) {
    for (std::size_t p = 0; p < pieces; ++p) {
      const double u0 = bounds[p], u1 = bounds[p + 1];
      const PieceCurves c = piece_curves(A, at[p].first, B, at[p].second, self, other, u0, u1);
      const bool worth = maxima ? separation_upper_bound(c) > x.maximum
                                : estimated_separation_may_reach(c.q, c.ea, c.eb, c.residual, x.minimum);
      if (worth && !x.search_piece(u0, u1, maxima)) return std::nullopt;
    }
  }
  if (!x.within()) return std::nullopt;
  return ProximityEvent{lock.first().satellite_id, lock.second().satellite_id, Epoch(first, system),
                        Epoch(last, system), x.minimum, x.maximum};
}

}  // namespace

Result<std::optional<ProximityEvent>> get_propagated_proximity_event(const PropagatedTrack& self,
                                                                     const PropagatedTrack& other,
                                                                     double distance_threshold) {
  {
    EphemerisPairReader lock(self.ephemeris, other.ephemeris);
    const auto A = lock.first().states;
    if (A.empty()) return std::optional<ProximityEvent>();
    if (propagated_search_fits(A, lock.second().states, self, other))
      return search_locked(lock, self, other, distance_threshold);
  }
  return get_proximity_event(self.ephemeris, other.ephemeris, distance_threshold, self.window);
}

}  // namespace orv
