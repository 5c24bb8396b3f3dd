// The band of distances from the Earth's centre that an ephemeris's interpolated
// trajectory stays within, for pair filters of conjunction screening: two ephemerides
// whose bands lie farther apart than a distance d cannot come within d of each other
// wherever both are looked up, since |r_a - r_b| >= | |r_a| - |r_b| |.
//
// Geometry. Between two stored states the ephemeris interpolates position by the cubic
// Hermite polynomial of interpolation.h, whose Bezier control points are
//   B0 = r_k,  B1 = r_k + h v_k / 3,  B2 = r_k+1 - h v_k+1 / 3,  B3 = r_k+1
// (h the interval in seconds). Its squared radius |p(s)|^2 is a polynomial of degree 6 in
// s whose Bernstein coefficients are
//   c_m = sum over i + j = m of C(3,i) C(3,j) / C(6,m) (Bi . Bj),   m = 0 ... 6,
// and a polynomial in Bernstein form lies between its smallest and largest coefficient.
// Each interval is split in halves (de Casteljau) twice before the coefficients are
// taken, which tightens the bound to a few per cent of the interpolated arc's own dip
// (about 0.1 km on a 10-minute LEO grid, whose arcs dip kilometres below the stored
// radii). Lookups outside the span return the first or last stored state, which lie in
// the band too. The bounds are widened by 1e-12 of the radius and 1 mm for rounding.
// Reference: G. Farin, "Curves and Surfaces for CAGD", 5th ed., ch. 4 (Bernstein form,
// convex hull property, subdivision; products of Bernstein polynomials).
#pragma once

#include <span>

#include "src/elements/cartesian_state.h"
#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/ephemeris/interpolation_error.h"

namespace orv {

// Distances from the Earth's centre (km): every interpolated position lies within
// [lower, upper]. Both are NaN when a stored value is not finite (such a band separates
// nothing), and for an empty list.
struct RadiusBand {
  double lower;
  double upper;
};

// The band of a list of states in epoch order (the locked states of an ephemeris).
RadiusBand radius_band(std::span<const CartesianState> states);

// The band of the trajectory the states were taken from: each interval's bounds widened by
// its interpolation error bound (interpolation_error.h; an estimate that does not fit the
// states is not used). NaN where a bound is not finite.
RadiusBand radius_band(std::span<const CartesianState> states, const InterpolationError& error);

// The band of an ephemeris, read under its read locks.
RadiusBand radius_band(const Ephemeris& ephemeris);

// True when the bands lie more than `distance` (km) apart, so that positions taken from
// them cannot come within `distance` of each other. False when either band is NaN or the
// distance is not a number.
inline bool radius_bands_apart(const RadiusBand& a, const RadiusBand& b, double distance) {
  return a.lower - b.upper > distance || b.lower - a.upper > distance;
}

}  // namespace orv
