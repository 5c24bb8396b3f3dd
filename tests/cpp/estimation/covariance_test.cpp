// Covariance: column-major storage, element access and its bounds, the standard deviations.
#include <gtest/gtest.h>

#include <cmath>

#include "src/estimation/covariance/covariance.h"
#include "src/lib/panic.h"

namespace {

using orv::Covariance;

// set_element(i, j) stores 10i + j, and column-major storage puts (i, j) at flat index i + 6j, so
// k % 6 recovers the row and k / 6 the column; for example, k = 8 holds (2, 1) = 21.0, where
// row-major order would hold 13.0.
TEST(Covariance, ColumnMajorElements) {
  Covariance c;
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) c.set_element(i, j, 10.0 * i + j);
  for (std::size_t k = 0; k < 36; ++k) EXPECT_EQ(c.matrix[k], 10.0 * static_cast<double>(k % 6) + static_cast<double>(k / 6)) << k;
  c.set_element(0, 1, -7.0);
  EXPECT_EQ(c.get_element(0, 1), -7.0);
  EXPECT_EQ(c.get_element(1, 0), 10.0);  // no symmetry kept
  EXPECT_EQ(c.get_element(5, 5), 55.0);
}

TEST(Covariance, IndexBounds) {
  Covariance c;
  c.matrix.fill(1.0);
  // Each pair has at least one index of 6 or more, and the largest size_t row checks that an
  // extreme index is refused too.
  const std::pair<std::size_t, std::size_t> bad[] = {{6, 0}, {0, 6}, {6, 6}, {SIZE_MAX, 0}};
  for (auto [i, j] : bad) {
    SCOPED_TRACE(::testing::Message() << i << ", " << j);
    try {
      (void)c.get_element(i, j);
      // Only reached when get_element returns instead of throwing Panic.
      ADD_FAILURE() << "no failure";
    } catch (const orv::Panic& p) {
      EXPECT_STREQ(p.what(), "Matrix index out of bounds.");
    }
    EXPECT_THROW(c.set_element(i, j, 2.0), orv::Panic);
  }
  // The 1.0 fill before the loop makes any write by a refused set_element visible here.
  for (double v : c.matrix) EXPECT_EQ(v, 1.0);  // nothing changed
}

TEST(Covariance, Sigmas) {
  Covariance c;
  // Each diagonal entry gives the sigma checked below as its square root: 4 gives 2, 0.25 gives
  // 0.5, 0 gives 0, 1e-6 gives 1e-3, -1 gives NaN and 2 gives sqrt(2).
  const double diagonal[] = {4.0, 0.25, 0.0, 1e-6, -1.0, 2.0};
  for (std::size_t k = 0; k < 6; ++k) c.set_element(k, k, diagonal[k]);
  c.set_element(0, 5, 100.0);  // off the diagonal: not read
  const auto s = c.sigmas();
  EXPECT_EQ(s[0], 2.0);
  EXPECT_EQ(s[1], 0.5);
  EXPECT_EQ(s[2], 0.0);
  EXPECT_DOUBLE_EQ(s[3], 1e-3);
  EXPECT_TRUE(std::isnan(s[4]));
  EXPECT_DOUBLE_EQ(s[5], std::sqrt(2.0));
  // A default-built Covariance reports the Relative type.
  EXPECT_EQ(Covariance().covariance_type, orv::CovarianceType::Relative);
}

}  // namespace
