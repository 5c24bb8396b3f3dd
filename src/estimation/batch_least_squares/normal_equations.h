// Weighted linear least squares of one differential-correction step: residual
// preparation, the normal equations H^T W H dx = H^T W dy with a diagonal weight matrix W,
// and their solution by Cholesky factorisation (Eigen).
#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <optional>
#include <vector>

namespace orv::bls {

// An angle difference (deg) reduced to (-180, 180].
double wrap_angle_difference(double degrees);

// Residual wrap of the right ascension: the first entry of every measurement block
// (offsets[i], sizes[i]; blocks with size 0 or an offset at or beyond dy's end are skipped)
// loses 360 when above 180 and gains 360 when below -180, once.
void wrap_right_ascension_residuals(std::vector<double>& dy, const std::vector<std::size_t>& offsets,
                                    const std::vector<std::size_t>& sizes);

struct NormalEquations {
  Eigen::MatrixXd n;                 // p x p, H^T W H, symmetric
  Eigen::VectorXd b;                 // p, H^T W dy
  double weighted_square_sum = 0.0;  // dy^T W dy
};

// Row by row over the m rows of h (m x p), weights w and residuals dy (both length m):
// b[k] += h(i,k) w_i dy_i; n(j,k) += h(i,j) w_i h(i,k) for j <= k; S += dy_i w_i dy_i; the
// upper triangle of n is then mirrored into the lower one.
NormalEquations form_normal_equations(const Eigen::MatrixXd& h, const std::vector<double>& w,
                                      const std::vector<double>& dy);

// The solution of n x = b through the Cholesky factor of n; none when a pivot is not
// strictly positive (n not positive definite, or not a number), or when the solution is
// not finite (pivots too small for b).
std::optional<Eigen::VectorXd> solve_normal_equations(const Eigen::MatrixXd& n, const Eigen::VectorXd& b);

// The same with g = g0 + a . x kept within [-band, band] (band >= 0): the x that minimises
// x^T n x - 2 b^T x there. The free solution y = n^-1 b where it keeps g within the band;
// otherwise the minimum on the nearer edge g = +-band, through a Lagrange multiplier: with
// u = n^-1 a, x = y + u (edge - g0 - a . y) / (a . u). None as above, or when a . u is not
// a positive finite number (a g that the parameters do not move).
std::optional<Eigen::VectorXd> solve_normal_equations(const Eigen::MatrixXd& n, const Eigen::VectorXd& b,
                                                      const Eigen::VectorXd& a, double g0, double band);

}  // namespace orv::bls
