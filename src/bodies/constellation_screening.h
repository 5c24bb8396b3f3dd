// A conservative pair filter for close-approach screening of many ephemerides: it tells
// when the interpolated trajectories of two ephemerides provably stay at least a given
// distance apart over their whole span, so that the close-approach search
// (close_approach_search.h) of the pair cannot report anything and need not run.
//
// Geometry. Between two stored states (t_k, r_k, v_k) and (t_k+1, r_k+1, v_k+1) an
// ephemeris interpolates position by the cubic Hermite polynomial (interpolation.h), whose
// Bezier control points are
//   B0 = r_k,  B1 = r_k + h v_k / 3,  B2 = r_k+1 - h v_k+1 / 3,  B3 = r_k+1,
// h = 86400 (t_k+1 - t_k) s. Two ephemerides stored on the same epochs share h on every
// interval, so their separation vector there is the cubic Bezier curve of the differences
// of their control points, and it lies in the convex hull of those four differences
// (hence in their axis-aligned box). A pair whose every interval's box lies farther than
// the distance from the origin cannot come that close. Intervals whose box does not
// decide are split by de Casteljau's construction (the halves are Bezier curves of their
// own) down to 1/4096 of the interval before the pair is kept.
// Reference: G. Farin, "Curves and Surfaces for CAGD", 5th ed., ch. 4 (Bezier curves,
// convex hull property, subdivision); Hermite-Bezier conversion, ch. 6.
//
// Every value the search reports is the distance between the two interpolated positions at
// one epoch inside the primary's span (or the last states, held beyond it), so a pair the
// filter drops gives no close approach: screening with the filter gives the same records
// as without it.
//
// Control points are kept as 32-bit floats, one contiguous block per ephemeris with one
// row per coordinate (positions, second and third control points, each interval's value at
// its index), so that eight intervals are tested at once; the distance is widened by 4e-6 x the largest coordinate
// magnitude + 1 m, which bounds the float rounding of storage, differences and
// subdivision. Pairs whose ephemerides are stored on different epochs, with fewer than two
// states or with a value that is not finite are always kept.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "src/elements/ephemeris/ephemeris.h"

namespace orv {

class ApproachFilter {
 public:
  // Snapshots the ephemerides (each under its read locks); later changes to them are not
  // seen.
  explicit ApproachFilter(std::span<const Ephemeris> ephemerides);

  // False when the interpolated positions of ephemerides i and j stay at least `distance`
  // km apart wherever both are interpolated; true when that cannot be shown.
  bool may_approach(std::size_t i, std::size_t j, double distance) const;

  // The widening added to every distance (km).
  double margin() const { return margin_; }

 private:
  struct Track {
    int group = -1;          // ephemerides of one group share their epochs; -1: not filtered
    std::size_t offset = 0;  // start of the control points in data_
  };
  struct Group {
    std::size_t intervals = 0;  // K: stored states - 1
    std::size_t stride = 0;     // floats per coordinate row (K rounded up to 8, plus 8)
  };
  bool interval_may_approach(const float* a, const float* b, const Group& g, std::size_t k, double reach) const;

  std::vector<Track> tracks_;
  std::vector<Group> groups_;
  std::unique_ptr<float[]> data_;  // written by the constructor only
  double margin_ = 0.0;
};

}  // namespace orv
