/*
 * Builds and solves the weighted normal equations of one least-squares correction. Residuals are
 * first wrapped so angle differences stay near zero. form_normal_equations then sums H^T W H, H^T
 * W dy and dy^T W dy row by row. Both solvers share factor_of, and the banded solver reuses its
 * Cholesky factor for a second solve when the free solution leaves g outside the band.
 */
#include "src/estimation/batch_least_squares/normal_equations.h"

#include <cmath>

namespace orv::bls {

double wrap_angle_difference(double degrees) {
  // fmod keeps the sign of its argument, so r lies in (-360, 360) and the two shifts below land it
  // in (-180, 180]: 350 gives -10, -190 gives 170, -180 gives 180.
  double r = std::fmod(degrees, 360.0);
  if (r > 180.0) r -= 360.0;
  if (r <= -180.0) r += 360.0;
  return r;
}

void wrap_right_ascension_residuals(std::vector<double>& dy, const std::vector<std::size_t>& offsets,
                                    const std::vector<std::size_t>& sizes) {
  // Runs over the shorter of the two lists; extra entries in the longer one are ignored.
  for (std::size_t i = 0; i < offsets.size() && i < sizes.size(); ++i) {
    if (sizes[i] == 0 || offsets[i] >= dy.size()) continue;
    double& d = dy[offsets[i]];
    // Only one shift of 360 is applied and exactly ±180 is kept, so 190 becomes -170 but 600 only
    // becomes 240.
    if (d > 180.0)
      d -= 360.0;
    else if (d < -180.0)
      d += 360.0;
  }
}

NormalEquations form_normal_equations(const Eigen::MatrixXd& h, const std::vector<double>& w,
                                      const std::vector<double>& dy) {
  const Eigen::Index m = h.rows(), p = h.cols();
  // With m = 0 the result is all zeros; w and dy are indexed without checks, so each needs at
  // least m entries.
  NormalEquations out{Eigen::MatrixXd::Zero(p, p), Eigen::VectorXd::Zero(p), 0.0};
  for (Eigen::Index i = 0; i < m; ++i) {
    const double wi = w[static_cast<std::size_t>(i)], di = dy[static_cast<std::size_t>(i)];
    for (Eigen::Index k = 0; k < p; ++k) {
      const double hik = h(i, k);
      out.b[k] += hik * wi * di;
      // Only the upper triangle (j <= k) is summed here; the loop below copies it down, which
      // keeps n exactly symmetric.
      for (Eigen::Index j = 0; j <= k; ++j) out.n(j, k) += h(i, j) * wi * hik;
    }
    out.weighted_square_sum += di * wi * di;
  }
  for (Eigen::Index k = 0; k < p; ++k)
    for (Eigen::Index j = 0; j < k; ++j) out.n(k, j) = out.n(j, k);
  return out;
}

namespace {

// The Cholesky factor of n, none when a pivot is not strictly positive and finite.
std::optional<Eigen::LLT<Eigen::MatrixXd>> factor_of(const Eigen::MatrixXd& n) {
  Eigen::LLT<Eigen::MatrixXd> llt(n);
  if (llt.info() != Eigen::Success) return std::nullopt;
  const Eigen::MatrixXd& factor = llt.matrixLLT();
  for (Eigen::Index k = 0; k < factor.rows(); ++k)
    if (!(factor(k, k) > 0.0) || !std::isfinite(factor(k, k))) return std::nullopt;
  return llt;
}

}  // namespace

std::optional<Eigen::VectorXd> solve_normal_equations(const Eigen::MatrixXd& n, const Eigen::VectorXd& b) {
  const auto llt = factor_of(n);
  if (!llt) return std::nullopt;
  Eigen::VectorXd x = llt->solve(b);
  if (!x.allFinite()) return std::nullopt;  // pivots too small for the right-hand side
  return x;
}

std::optional<Eigen::VectorXd> solve_normal_equations(const Eigen::MatrixXd& n, const Eigen::VectorXd& b,
                                                      const Eigen::VectorXd& a, double g0, double band) {
  const auto llt = factor_of(n);
  if (!llt) return std::nullopt;
  Eigen::VectorXd x = llt->solve(b);
  if (!x.allFinite()) return std::nullopt;
  // g is evaluated at the free solution; when it is already inside the band, that solution is the
  // constrained minimum.
  const double g = g0 + a.dot(x);
  if (std::fabs(g) <= band) return x;
  // This reuses the same factor, so n is not factored a second time.
  const Eigen::VectorXd u = llt->solve(a);
  const double au = a.dot(u);
  // For a positive definite n, a^T n^-1 a is positive unless a is zero, which means a correction
  // cannot move g.
  if (!(au > 0.0) || !std::isfinite(au)) return std::nullopt;
  // copysign picks the nearer edge: with g = 3e-5 and band = 2e-5, x moves by u·(-1e-5)/au, so g0
  // + a·x becomes exactly 2e-5.
  x += u * ((std::copysign(band, g) - g) / au);
  if (!x.allFinite()) return std::nullopt;
  return x;
}

}  // namespace orv::bls
