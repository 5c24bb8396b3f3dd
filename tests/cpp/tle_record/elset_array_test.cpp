// The element-set array and text a TLE record hands to the libraries, by element type.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "saalengine/astrofunc.h"
#include "src/elements/tle.h"
#include "tests/cpp/tle_record/support.h"

namespace orv {
namespace {

// The WGS-72 gravitational parameter, used to turn the 7000 km axis into the mean motion the array
// should hold.
constexpr double kMu = 398600.8;  // km^3/s^2, WGS-72
constexpr double kPi = 3.14159265358979323846;

// Kepler's third law: rev/day of a semi-major axis in km.
double kepler_mean_motion(double a) { return std::sqrt(kMu / (a * a * a)) * 86400.0 / (2.0 * kPi); }

TLE record(KeplerianType type, TimeSystem system = TimeSystem::UTC) {
  TLE t;
  t.id = "X";
  t.norad_id = 4242;
  t.classification = Classification::Confidential;
  t.designator = "24001A";
  t.keplerian_state = KeplerianState(Epoch(27089.25, system), KeplerianElements(7000.0, 0.01, 51.6, 10.0, 20.0, 30.0),
                                     ReferenceFrame::TEME, type);
  // Given in the order of the braced initializer used in the other tests, these are SRP
  // coefficient 1.2, SRP area 2.0, drag coefficient 2.2, drag area 3.0, mass 4.0, then 1e-5 and
  // 1e-9 for the mean-motion derivatives.
  t.force_properties = ForceProperties{1.2, 2.0, 2.2, 3.0, 4.0, 1.0e-5, 1.0e-9};
  return t;
}

TEST(ElsetArray, PositionsByType) {
  // drag = 3.0/4.0 * 2.2 = 1.65 is drag area over mass times drag coefficient, and srp = 2.0/4.0 *
  // 1.2 = 0.6 is the SRP counterpart, both taken from the values in record.
  const double drag = 3.0 / 4.0 * 2.2, srp = 2.0 / 4.0 * 1.2, b_star = 3.0 / 4.0 * 2.2 / 12.741621;
  struct Case {
    KeplerianType type;
    double p2, p3, p4, p32, p38;
  } cases[] = {
      {KeplerianType::MeanKozaiGP, 1.0e-5, 1.0e-9, b_star, 0.0, 0.0},
      {KeplerianType::MeanBrouwerGP, 1.0e-5, 1.0e-9, b_star, 0.0, 0.0},
      {KeplerianType::MeanBrouwerXP, 0.0, 0.0, 0.0, drag, srp},
      {KeplerianType::Osculating, drag, 0.0, srp, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // A TAI epoch is used so that slot 1 shows the day count is written without conversion.
    const auto xa = record(c.type, TimeSystem::TAI).get_elset_array();
    EXPECT_EQ(xa[0], 4242.0);
    EXPECT_EQ(xa[1], 27089.25);  // the day count as it stands, whatever the time system
    EXPECT_EQ(xa[5], static_cast<double>(static_cast<int>(c.type)));
    EXPECT_EQ(xa[20], 51.6);
    EXPECT_EQ(xa[21], 10.0);
    EXPECT_EQ(xa[22], 0.01);
    EXPECT_EQ(xa[23], 20.0);
    EXPECT_EQ(xa[24], 30.0);
    EXPECT_DOUBLE_EQ(xa[2], c.p2);
    EXPECT_DOUBLE_EQ(xa[3], c.p3);
    EXPECT_DOUBLE_EQ(xa[4], c.p4);
    EXPECT_DOUBLE_EQ(xa[32], c.p32);
    EXPECT_DOUBLE_EQ(xa[38], c.p38);
    // Slot 25 is left to the mean-motion checks below; any slot not in this set must stay zero.
    const std::set<int> written{0, 1, 2, 3, 4, 5, 20, 21, 22, 23, 24, 25, 32, 38};
    for (int k = 0; k < 64; ++k) {
      if (!written.count(k)) {
        EXPECT_EQ(xa[k], 0.0) << k;
      }
    }
    // For a = 7000 km this is about 14.82 rev/day.
    const double n_brouwer = kepler_mean_motion(7000.0);
    if (c.type == KeplerianType::MeanKozaiGP) {
      // The Kozai mean motion whose un-Kozai'd value is the Brouwer one of the axis.
      EXPECT_NEAR(KozaiToBrouwer(0.01, 51.6, xa[25]), n_brouwer, 1e-13 * n_brouwer);
      // Without this, a Kozai slot that simply held the Brouwer value would also pass the round
      // trip above.
      EXPECT_GT(std::fabs(xa[25] - n_brouwer), 1e-6);
    } else {
      EXPECT_NEAR(xa[25], n_brouwer, 1e-13 * n_brouwer);
    }
  }
}

// The designator is copied as it stands: the trailing blank of "85108AA " is kept, and an empty
// one leaves the class letter alone.
TEST(ElsetArray, TextIsTheLetterAndTheDesignatorUnpadded) {
  struct Case {
    Classification c;
    const char* designator;
    const char* text;
  } cases[] = {{Classification::Unclassified, "98067A", "U98067A"},
               {Classification::Confidential, "", "C"},
               {Classification::Secret, "85108AA ", "S85108AA "}};
  for (const auto& c : cases) {
    TLE t = record(KeplerianType::MeanKozaiGP);
    t.classification = c.c;
    t.designator = c.designator;
    EXPECT_EQ(t.get_xs_tle(), c.text);
  }
}

TEST(ElsetArray, ReadFromLinesAndWrittenBackAgree) {
  const TLE t = test::load(test::kIss);
  // Writing the lines and reading them back must reproduce all 64 slots exactly, not just
  // approximately.
  auto again = TLE::from_lines(t.get_lines()->first, t.get_lines()->second);
  ASSERT_TRUE(again.ok()) << again.error();
  const auto a = t.get_elset_array(), b = again->get_elset_array();
  for (int k = 0; k < 64; ++k) EXPECT_EQ(a[k], b[k]) << k;
}

}  // namespace
}  // namespace orv
