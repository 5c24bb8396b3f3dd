// A conservative pair filter for close-approach screening of many ephemerides: it tells
// when two ephemerides' trajectories provably stay at least a given distance apart over
// their whole span, so that the close-approach search of the pair (close_approach_search.h,
// propagated_approach.h) cannot report anything and need not run.
//
// Geometry. Between two stored states (t_k, r_k, v_k) and (t_k+1, r_k+1, v_k+1) an
// ephemeris interpolates position by the cubic Hermite polynomial (interpolation.h), whose
// Bezier control points are
//   B0 = r_k,  B1 = r_k + h v_k / 3,  B2 = r_k+1 - h v_k+1 / 3,  B3 = r_k+1,
// h = 86400 (t_k+1 - t_k) s. Two ephemerides stored on the same epochs share h on every
// interval, so their interpolated separation vector there is the cubic Bezier curve of the
// differences of their control points, and it lies in the convex hull of those four
// differences (hence in their axis-aligned box). With an estimate of each ephemeris's
// interpolation error (interpolation_error.h) the trajectories' separation is that curve
// plus the difference of the two estimated error curves, to within the two residuals; the
// box is first widened by both intervals' whole error bounds, and an interval the boxes
// do not decide is tested on the estimated separation (separation_bound.h: box and capsule
// tests, halved down to 1/4096 of the interval) before the pair is kept. Without error
// estimates the filter bounds the interpolated separation itself.
// Reference: G. Farin, "Curves and Surfaces for CAGD", 5th ed., ch. 4 (Bezier curves,
// convex hull property, subdivision); Hermite-Bezier conversion, ch. 6.
//
// Control points are kept as 32-bit floats, one contiguous block per ephemeris with one
// row per coordinate (positions, second and third control points, each interval's value at
// its index) and one of error bounds, so that eight intervals are tested at once; the
// distance is widened by 4e-6 x the largest coordinate magnitude + 1 m, which bounds the
// float rounding of storage, differences and subdivision. Pairs whose ephemerides are
// stored on different epochs, with fewer than two states or with a value that is not
// finite are always kept.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "src/elements/ephemeris/ephemeris.h"
#include "src/elements/ephemeris/interpolation_error.h"

namespace orv {

class ApproachFilter {
 public:
  // Snapshots the ephemerides (each under its read locks); later changes to them are not
  // seen. *errors[i], when given and fitting ephemeris i, is the
  // estimated error of its interpolation (interpolation_error.h): the filter then passes
  // the pairs whose trajectories, not only whose interpolations, may come within the
  // distance. The estimates must outlive the filter.
  explicit ApproachFilter(std::span<const Ephemeris> ephemerides,
                          std::span<const InterpolationError* const> errors = {});

  // False when the interpolated positions of ephemerides i and j stay at least `distance`
  // km apart wherever both are interpolated; true when that cannot be shown.
  bool may_approach(std::size_t i, std::size_t j, double distance) const;

  // The widening added to every distance (km).
  double margin() const { return margin_; }

 private:
  struct Track {
    int group = -1;          // ephemerides of one group share their epochs; -1: not filtered
    std::size_t offset = 0;  // start of the control points in data_
    const InterpolationError* error = nullptr;  // none: no error estimate
  };
  struct Group {
    std::size_t intervals = 0;  // K: stored states - 1
    std::size_t stride = 0;     // floats per coordinate row (K rounded up to 8, plus 8)
  };
  // Interval k of the pair (i, j), whose boxes did not decide it; `reader` holds the pair's
  // read locks once a test needs the stored states.
  bool interval_may_approach(std::size_t i, std::size_t j, std::size_t k, double reach,
                             std::optional<EphemerisPairReader>& reader) const;

  std::vector<Ephemeris> ephemerides_;
  std::vector<Track> tracks_;
  std::vector<Group> groups_;
  std::unique_ptr<float[]> data_;  // written by the constructor only
  double margin_ = 0.0;
};

}  // namespace orv
