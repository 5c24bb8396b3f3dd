// Covariance: a 6 x 6 covariance matrix of an orbit estimate and the coordinates its rows
// and columns refer to. For Relative: radial, in-track, cross-track position (km) and
// velocity (km/s), so the blocks hold km^2, km^2/s and km^2/s^2. A plain value; nothing
// keeps it symmetric.
#pragma once

#include <array>
#include <cstddef>

#include "src/enums/covariance_type.h"

namespace orv {

struct Covariance {
  static constexpr std::size_t kDimension = 6;

  // Column-major: element (i, j) at position i + 6 j.
  std::array<double, kDimension * kDimension> matrix{};
  CovarianceType covariance_type = CovarianceType::Relative;

  // Element (i, j); an index above 5 is a broken invariant ("Matrix index out of bounds.").
  double get_element(std::size_t i, std::size_t j) const;
  // Replaces element (i, j) only; an index above 5 fails as get_element and changes nothing.
  void set_element(std::size_t i, std::size_t j, double value);
  // Square roots of the diagonal, in row order (NaN for a negative element).
  std::array<double, kDimension> sigmas() const;
};

}  // namespace orv
