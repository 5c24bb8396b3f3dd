/*
 * Supplies the building blocks of the propagated pair searches. PropagatedPair evaluates both
 * propagators at one day count in one time system, giving the relative state, the separation and
 * its finite-difference rate. propagated_search_fits decides whether those searches may run on the
 * locked states. common_span clips the span to self's window and other's coverage, and
 * piece_bounds cuts it at both ephemerides' epochs. interval_of walks forward to each piece's
 * intervals, so callers visit pieces in time order. piece_separation and piece_curves build each
 * piece's cubic and error curves, which separation_upper_bound turns into a distance bound.
 */
#include "src/events/propagated_pair.h"

#include <algorithm>
#include <cmath>

#include "src/elements/ephemeris/epoch_order.h"
#include "src/elements/ephemeris/interpolation.h"

namespace orv {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kDifferenceStep = 4.0;  // s

// One ephemeris over the piece [u0, u1] of its interval [s0, s1]: the interpolated
// positions and velocities at both ends (the stored states where the piece is the
// interval).
struct PieceEnds {
  Point3 r0, v0, r1, v1;
};

PieceEnds piece_ends(const CartesianState& s0, const CartesianState& s1, double u0, double u1) {
  // Exact equality: a piece that is the whole stored interval uses the stored states and skips
  // interpolation.
  if (u0 == s0.epoch.days_since_1950 && u1 == s1.epoch.days_since_1950)
    return {to_point(s0.position), to_point(s0.velocity), to_point(s1.position), to_point(s1.velocity)};
  const CartesianState c0 = hermite_interpolate(s0, s1, s0.epoch.time_system, u0);
  // Both ends are interpolated in s0's time system at the piece's day counts.
  const CartesianState c1 = hermite_interpolate(s0, s1, s0.epoch.time_system, u1);
  return {to_point(c0.position), to_point(c0.velocity), to_point(c1.position), to_point(c1.velocity)};
}

// The estimated interpolation error of the interval [s0, s1] over its piece [u0, u1].
Bezier<7> piece_error(const CartesianState& s0, const CartesianState& s1, const IntervalError& e, double u0,
                      double u1) {
  const double t0 = s0.epoch.days_since_1950, t1 = s1.epoch.days_since_1950;
  if (u0 == t0 && u1 == t1) return e.curve();
  // The piece is mapped to fractions of the interval: interval [10, 10.1] and piece [10.02, 10.05]
  // give [0.2, 0.5].
  return restrict_bezier(e.curve(), (u0 - t0) / (t1 - t0), (u1 - t0) / (t1 - t0));
}

// The interpolated separation of two pieces as a cubic over [u0, u1] (days).
Bezier<3> separation_of(const PieceEnds& a, const PieceEnds& b, double u0, double u1) {
  // The inner control points are the end values moved by the relative velocity times a third of
  // the piece, in seconds because velocities are km/s. Example: a 600 s piece gives third = 200 s,
  // so 0.01 km/s adds 2 km.
  const double third = (u1 - u0) * kSecondsPerDay / 3.0;
  const Point3 d0 = a.r0 - b.r0, d1 = a.r1 - b.r1;
  return {d0, d0 + (a.v0 - b.v0) * third, d1 - (a.v1 - b.v1) * third, d1};
}

}  // namespace

std::optional<PairSample> PropagatedPair::at(double t) const {
  const auto sa = a_.propagate(Epoch(t, system_));
  if (!sa) return std::nullopt;
  const auto sb = b_.propagate(Epoch(t, system_));
  if (!sb) return std::nullopt;
  PairSample s;
  s.t = t;
  s.ra = to_point(sa->position);
  s.rb = to_point(sb->position);
  s.dr = s.ra - s.rb;
  s.dv = to_point(sa->velocity) - to_point(sb->velocity);
  // g < 0 while the pair closes and g > 0 while it opens, so a minimum lies where g goes from
  // negative to positive.
  s.g = s.dr.dot(s.dv);
  return s;
}

std::optional<Point3> PropagatedPair::separation(double t) const {
  const auto sa = a_.propagate(Epoch(t, system_));
  if (!sa) return std::nullopt;
  const auto sb = b_.propagate(Epoch(t, system_));
  if (!sb) return std::nullopt;
  return to_point(sa->position) - to_point(sb->position);
}

std::optional<Point3> PropagatedPair::separation_rate(double t) const {
  // The 4 s step is converted to days because t is a day count.
  const double k = kDifferenceStep / kSecondsPerDay;
  const auto p1 = separation(t + k), m1 = separation(t - k);
  if (!p1 || !m1) return std::nullopt;
  const auto p2 = separation(t + 2.0 * k), m2 = separation(t - 2.0 * k);
  if (!p2 || !m2) return std::nullopt;
  // Differences are in km and the divisor in seconds, so the rate is in km/s.
  return ((*p1 - *m1) * 8.0 - (*p2 - *m2)) * (1.0 / (12.0 * kDifferenceStep));
}

bool propagated_search_fits(std::span<const CartesianState> A, std::span<const CartesianState> B,
                            const PropagatedTrack& self, const PropagatedTrack& other) {
  // Each ephemeris needs at least one interval, an error estimate fitting its state count, and a
  // propagator.
  if (A.size() < 2 || B.size() < 2 || !self.error.fits(A.size()) || !other.error.fits(B.size()) ||
      !self.propagate || !other.propagate)
    return false;
  // Every state of both ephemerides must share A's first time system, the one PropagatedPair
  // samples in.
  const TimeSystem system = A.front().epoch.time_system;
  for (const auto& s : A)
    if (s.epoch.time_system != system) return false;
  for (const auto& s : B)
    if (s.epoch.time_system != system) return false;
  return true;
}

std::optional<std::pair<double, double>> common_span(std::span<const CartesianState> A,
                                                     std::span<const CartesianState> B, const SearchWindow& window) {
  double first = A.front().epoch.days_since_1950;
  if (first < window.first) first = window.first;
  // Other must cover the first epoch, as for the interpolated scan.
  if (!epoch_order::at_or_before(B.front().epoch.days_since_1950, first) ||
      !epoch_order::at_or_before(first, B.back().epoch.days_since_1950))
    return std::nullopt;
  double last = std::fmin(A.back().epoch.days_since_1950, B.back().epoch.days_since_1950);
  if (window.last < last) last = window.last;
  if (!epoch_order::at_or_before(first, last)) return std::nullopt;
  // fmax ensures the returned last is never below first.
  return std::pair<double, double>(first, std::fmax(first, last));
}

std::vector<double> piece_bounds(std::span<const CartesianState> A, std::span<const CartesianState> B, double first,
                                 double last) {
  std::vector<double> bounds;
  // Ephemerides of one grid hold the same epochs: A's, where the span is all of A.
  bool same_epochs = A.size() == B.size() && first == A.front().epoch.days_since_1950 &&
                     last == A.back().epoch.days_since_1950;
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
  // Merged and sorted cuts. The test below drops duplicates and cuts at or before first, and stops
  // at the first cut not strictly before last.
  std::sort(cuts.begin(), cuts.end());
  bounds.reserve(cuts.size() + 2);
  bounds.push_back(first);
  for (double c : cuts) {
    if (!epoch_order::strictly_before(bounds.back(), c)) continue;
    if (!epoch_order::strictly_before(c, last)) break;
    bounds.push_back(c);
  }
  // last is appended unless already present. Example: first 0, cuts 0, 0.5, 1, last 0.8 give
  // bounds 0, 0.5, 0.8.
  if (epoch_order::strictly_before(bounds.back(), last)) bounds.push_back(last);
  return bounds;
}

std::size_t interval_of(std::span<const CartesianState> states, double t, std::size_t k) {
  while (k + 2 < states.size() && epoch_order::at_or_before(states[k + 1].epoch.days_since_1950, t)) ++k;
  return k;
}

Bezier<3> piece_separation(std::span<const CartesianState> A, std::size_t ka, std::span<const CartesianState> B,
                           std::size_t kb, double u0, double u1) {
  // Both ephemerides are evaluated over the same [u0, u1].
  return separation_of(piece_ends(A[ka], A[ka + 1], u0, u1), piece_ends(B[kb], B[kb + 1], u0, u1), u0, u1);
}

PieceCurves piece_curves(std::span<const CartesianState> A, std::size_t ka, std::span<const CartesianState> B,
                         std::size_t kb, const PropagatedTrack& self, const PropagatedTrack& other, double u0,
                         double u1) {
  // Each ephemeris's error over its own interval; the two residuals are summed.
  const IntervalError ea = self.error.interval(A[ka], A[ka + 1]);
  const IntervalError eb = other.error.interval(B[kb], B[kb + 1]);
  return PieceCurves{piece_separation(A, ka, B, kb, u0, u1), piece_error(A[ka], A[ka + 1], ea, u0, u1),
                     piece_error(B[kb], B[kb + 1], eb, u0, u1), ea.residual + eb.residual};
}

double separation_upper_bound(const PieceCurves& c) {
  // Raising the cubic to degree 7 lets its control points pair index by index with the error
  // curves.
  const Bezier<7> q = elevate_cubic(c.q);
  double largest = 0.0;
  for (std::size_t i = 0; i < q.size(); ++i) {
    // Because dr is self less other, self's error adds and other's subtracts.
    const double d = (q[i] + (c.ea[i] - c.eb[i])).norm();
    if (!(d <= largest)) largest = d;  // a value that is not a number makes the bound one
  }
  // A Bezier curve lies within the convex hull of its control points, so the largest control-point
  // distance bounds the estimated separation; the residuals widen it to the propagated one.
  return largest + c.residual;
}

}  // namespace orv
