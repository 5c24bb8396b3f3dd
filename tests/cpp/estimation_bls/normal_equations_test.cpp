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
