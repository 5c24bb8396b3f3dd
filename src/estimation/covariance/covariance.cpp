/*
 * Bounds-checked element access to the column-major covariance array, plus the standard deviations
 * read off its diagonal.
 */
#include "src/estimation/covariance/covariance.h"

#include <cmath>

#include "src/lib/panic.h"

namespace orv {

namespace {

std::size_t position(std::size_t i, std::size_t j) {
  if (i >= Covariance::kDimension || j >= Covariance::kDimension) throw Panic("Matrix index out of bounds.");
  // Column-major offset: element (2, 1) lands at 2 + 6 * 1 = 8, and the check above throws before
  // any out-of-range offset is formed.
  return i + Covariance::kDimension * j;
}

}  // namespace

double Covariance::get_element(std::size_t i, std::size_t j) const { return matrix[position(i, j)]; }

void Covariance::set_element(std::size_t i, std::size_t j, double value) { matrix[position(i, j)] = value; }

std::array<double, Covariance::kDimension> Covariance::sigmas() const {
  std::array<double, kDimension> out{};
  for (std::size_t k = 0; k < kDimension; ++k) out[k] = std::sqrt(matrix[k + kDimension * k]);
  return out;
}

}  // namespace orv
