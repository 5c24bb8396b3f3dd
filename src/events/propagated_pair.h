// Two satellites as the propagated pair searches see them (close approach and proximity):
// each satellite's ephemeris, which filters, with the estimated error of its interpolation
// and the propagator, which answers; the time pieces both ephemerides cut the common span
// into; and the bounds that the estimated separation puts on the propagated one over a
// piece.
//
// Over a piece between two neighbouring epochs of either ephemeris, the interpolated
// separation vector is a cubic (its Hermite interpolants' difference), and the difference
// of the two ephemerides' estimated interpolation errors (interpolation_error.h) a curve of
// degree 7; their sum, the estimated separation, lies within the two residuals of the
// propagated separation vector.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "src/elements/cartesian_state.h"
#include "src/elements/ephemeris/bezier.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/ephemeris/interpolation_error.h"
#include "src/events/close_approach_search.h"
#include "src/time/epoch.h"

namespace orv {

// A satellite's trajectory for the searches: the ephemeris that filters, the estimated
// error of its interpolation (estimated from the states it holds now), the propagator that
// answers (TEME state at an epoch; none where it fails), and the window the searches
// answer for.
struct PropagatedTrack {
  Ephemeris ephemeris;
  InterpolationError error;
  std::function<std::optional<CartesianState>(const Epoch&)> propagate;
  SearchWindow window;
};

// The relative state of the two propagated trajectories at day count t.
struct PairSample {
  double t;     // days
  Point3 dr;    // km, self less other
  Point3 dv;    // km/s (from the propagators' velocities)
  Point3 ra;    // self's position (km)
  Point3 rb;    // other's position (km)
  double g;     // dr.dv (km^2/s)
};

// The two propagators in one time system.
class PropagatedPair {
 public:
  PropagatedPair(const PropagatedTrack& a, const PropagatedTrack& b, TimeSystem system)
      : a_(a), b_(b), system_(system) {}

  // The relative state at t; none where a propagator fails.
  std::optional<PairSample> at(double t) const;
  // The relative position at t (km); none where a propagator fails.
  std::optional<Point3> separation(double t) const;
  // The rate of the propagated relative position at t (km/s): the four-point central
  // difference (8 (dr(t + k) - dr(t - k)) - (dr(t + 2k) - dr(t - 2k))) / (12 k), k = 4 s,
  // whose error is of order k^4 (SGP4's own velocities are not exactly the derivative of
  // its positions: by up to metres per second). None where a propagator fails.
  std::optional<Point3> separation_rate(double t) const;

  const PropagatedTrack& self() const { return a_; }
  const PropagatedTrack& other() const { return b_; }
  TimeSystem system() const { return system_; }

 private:
  const PropagatedTrack& a_;
  const PropagatedTrack& b_;
  TimeSystem system_;
};

// True when the propagated searches can run on the locked states: both tracks with a
// propagator and an estimate that fits, at least two states each, one time system.
bool propagated_search_fits(std::span<const CartesianState> A, std::span<const CartesianState> B,
                            const PropagatedTrack& self, const PropagatedTrack& other);

// The span both ephemerides cover inside self's window, [first, last] (day counts): from
// the later of the first epochs (self's, the window's) to the earliest of the last ones;
// none when other does not cover that first epoch or nothing is left.
std::optional<std::pair<double, double>> common_span(std::span<const CartesianState> A,
                                                     std::span<const CartesianState> B, const SearchWindow& window);

// Piece boundaries: the stored epochs of both inside [first, last], and first and last
// themselves.
std::vector<double> piece_bounds(std::span<const CartesianState> A, std::span<const CartesianState> B, double first,
                                 double last);

// The index k of the interval [k, k + 1] of `states` that holds the piece starting at t,
// from `k` on.
std::size_t interval_of(std::span<const CartesianState> states, double t, std::size_t k);

// One piece [u0, u1] of the pair: the interpolated separation (cubic), the two estimated
// errors over the piece (degree 7) and the sum of the two residuals (km).
struct PieceCurves {
  Bezier<3> q;
  Bezier<7> ea, eb;
  double residual;
};

// The curves of the piece [u0, u1] lying in interval ka of A and kb of B.
PieceCurves piece_curves(std::span<const CartesianState> A, std::size_t ka, std::span<const CartesianState> B,
                         std::size_t kb, const PropagatedTrack& self, const PropagatedTrack& other, double u0,
                         double u1);

// The interpolated separation alone over the piece (cubic, km): what the whole error
// bounds widen before any curve is formed.
Bezier<3> piece_separation(std::span<const CartesianState> A, std::size_t ka, std::span<const CartesianState> B,
                           std::size_t kb, double u0, double u1);

// An upper bound of the propagated separation over the piece (km): the largest distance of
// the estimated separation's control points, plus the residuals.
double separation_upper_bound(const PieceCurves& c);

}  // namespace orv
