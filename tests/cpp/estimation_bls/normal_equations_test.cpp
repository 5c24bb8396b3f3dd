// Residual wrap, normal equations and their Cholesky solution. Oracles: closed forms
// (angle arithmetic, H^T W H written out with Eigen's own products, exact solutions).
#include "src/estimation/batch_least_squares/normal_equations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orv::bls;

TEST(NormalEquations, RightAscensionResidualsWrapOnceWithStrictBounds) {
  struct Case {
    double in, out;
  };
  const Case cases[] = {{359.5, -0.5},     {-359.5, 0.5},     {180.0, 180.0}, {-180.0, -180.0},
                        {180.25, -179.75}, {-180.25, 179.75}, {0.001, 0.001}, {540.0, 180.0}};
  for (const auto& c : cases) {
    // Two blocks (RA, Dec) and (RA, Dec, range): only the first entry of each wraps.
    std::vector<double> dy = {c.in, 300.0, c.in, 300.0, 400.0};
    wrap_right_ascension_residuals(dy, {0, 2}, {2, 3});
    EXPECT_EQ(dy, (std::vector<double>{c.out, 300.0, c.out, 300.0, 400.0})) << c.in;
  }
  // Empty blocks and blocks starting past the end are skipped.
  std::vector<double> dy = {359.0, 359.0};
  wrap_right_ascension_residuals(dy, {0, 1, 2}, {0, 1, 1});
  EXPECT_EQ(dy, (std::vector<double>{359.0, -1.0}));
}

TEST(NormalEquations, AngleDifferencesReduceToHalfOpenInterval) {
  const std::pair<double, double> cases[] = {{180.0, 180.0}, {-180.0, 180.0}, {359.5, -0.5}, {-359.5, 0.5},
                                             {720.25, 0.25}, {-540.0, 180.0}, {1e-9, 1e-9}};
  for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(wrap_angle_difference(in), out) << in;
}

TEST(NormalEquations, MatchTheWeightedProducts) {
  Eigen::MatrixXd h(5, 3);
  h << 1.0, 2.0, -1.0, 0.5, -3.0, 2.0, 4.0, 1.0, 0.0, -2.0, 0.25, 1.5, 3.0, -1.0, 2.5;
  const std::vector<double> w = {1.0, 4.0, 0.5, 2.0, 10.0};
  const std::vector<double> dy = {0.1, -0.2, 0.3, 0.05, -0.01};
  const auto ne = form_normal_equations(h, w, dy);
  const Eigen::Map<const Eigen::VectorXd> wv(w.data(), 5), dyv(dy.data(), 5);
  const Eigen::MatrixXd n = h.transpose() * wv.asDiagonal() * h;
  const Eigen::VectorXd b = h.transpose() * wv.asDiagonal() * dyv;
  EXPECT_LT((ne.n - n).norm(), 1e-12);
  EXPECT_LT((ne.b - b).norm(), 1e-14);
  EXPECT_EQ(ne.n, ne.n.transpose());  // mirrored exactly
  EXPECT_NEAR(ne.weighted_square_sum, dyv.dot(wv.asDiagonal() * dyv), 1e-15);

  auto x = solve_normal_equations(ne.n, ne.b);
  ASSERT_TRUE(x);
  EXPECT_LT((n * *x - b).norm(), 1e-12);
}

TEST(NormalEquations, NoSolutionWithoutPositiveDefiniteMatrix) {
  Eigen::MatrixXd h(4, 3);
  h << 1.0, 0.0, 2.0, 0.5, 0.0, -1.0, 2.0, 0.0, 1.0, -1.0, 0.0, 3.0;  // column 1 without influence
  const auto ne = form_normal_equations(h, {1, 1, 1, 1}, {0.1, 0.2, 0.3, 0.4});
  EXPECT_FALSE(solve_normal_equations(ne.n, ne.b));

  Eigen::MatrixXd indefinite(2, 2);
  indefinite << 1.0, 2.0, 2.0, 1.0;
  EXPECT_FALSE(solve_normal_equations(indefinite, Eigen::VectorXd::Ones(2)));

  Eigen::MatrixXd not_a_number = Eigen::MatrixXd::Identity(2, 2);
  not_a_number(1, 1) = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(solve_normal_equations(not_a_number, Eigen::VectorXd::Ones(2)));
}

TEST(NormalEquations, NoSolutionWhenItIsNotFinite) {
  // Positive pivots too small for the right-hand side: the solution overflows.
  Eigen::MatrixXd tiny = Eigen::MatrixXd::Identity(2, 2) * 1e-300;
  Eigen::VectorXd b(2);
  b << 1e300, -1e300;
  EXPECT_FALSE(solve_normal_equations(tiny, b));
  b << std::numeric_limits<double>::infinity(), 0.0;
  EXPECT_FALSE(solve_normal_equations(Eigen::MatrixXd::Identity(2, 2), b));
}

TEST(NormalEquations, BandedSolutionStaysWithinTheBand) {
  // n = diag(1, 4), b = (1, 2): the free solution is (1, 0.5); g = g0 + x0 + x1.
  Eigen::MatrixXd n(2, 2);
  n << 1.0, 0.0, 0.0, 4.0;
  Eigen::VectorXd b(2), a(2);
  b << 1.0, 2.0;
  a << 1.0, 1.0;
  struct Case {
    double g0, band, x0, x1;  // the minimum of x^T n x - 2 b^T x with |g| <= band
  };
  // With u = n^-1 a = (1, 0.25), a . u = 1.25: on the edge x = (1, 0.5) + u (edge - g) / 1.25.
  const Case cases[] = {
      {0.0, 2.0, 1.0, 0.5},   // g = 1.5 inside: the free solution
      {0.0, 1.5, 1.0, 0.5},   // on the edge already
      {0.0, 0.5, 0.2, 0.3},   // g = 1.5 above: g = +0.5
      {-3.0, 0.5, 1.8, 0.7},  // g = -1.5 below: g = -0.5
      {-1.5, 0.0, 1.0, 0.5},  // g = 0 with no band
      {0.0, 0.0, -0.2, 0.2},  // held at zero
  };
  for (const auto& c : cases) {
    const auto x = solve_normal_equations(n, b, a, c.g0, c.band);
    ASSERT_TRUE(x) << c.g0 << " " << c.band;
    EXPECT_NEAR((*x)[0], c.x0, 1e-15) << c.g0 << " " << c.band;
    EXPECT_NEAR((*x)[1], c.x1, 1e-15) << c.g0 << " " << c.band;
    // On an edge the gradient is normal to the constraint plane (a Lagrange multiplier).
    const Eigen::VectorXd gradient = n * *x - b;
    EXPECT_NEAR(gradient[0], gradient[1], 1e-15);
  }
  // A g that the parameters do not move, outside its band: no solution; inside it, the free one.
  EXPECT_FALSE(solve_normal_equations(n, b, Eigen::VectorXd::Zero(2), 1.0, 0.5));
  const auto inside = solve_normal_equations(n, b, Eigen::VectorXd::Zero(2), 0.25, 0.5);
  ASSERT_TRUE(inside);
  EXPECT_NEAR((*inside)[1], 0.5, 1e-15);
  // Without a positive definite matrix, none, as without the band.
  EXPECT_FALSE(solve_normal_equations(Eigen::MatrixXd::Zero(2, 2), b, a, 0.0, 1.0));
}
