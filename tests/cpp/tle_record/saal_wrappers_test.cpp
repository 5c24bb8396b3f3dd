// The TLE, SGP4 and relative-state wrappers: line post-processing, trimming, key errors and
// the arrays handed across.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "saal/src/satellite.h"
#include "saal/src/sgp4.h"
#include "saal/src/tle.h"
#include "tests/cpp/tle_record/support.h"

namespace orv {
namespace {

// Each case checks one rule: index 50 turns from blank to '+' only on lines longer than 50
// characters, and index 59 only on lines longer than 59. The 55- and 59-character lines get only
// the first '+', while the 69-character line gets both (50 + 1 + 8 puts the second at index 59).
// An existing '-' is left alone, and an empty line stays empty.
TEST(FixBlankExponentSign, OnlyBytes50And59OfLongEnoughLines) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string(50, ' '), std::string(50, ' ')},
      {std::string(55, ' '), std::string(50, ' ') + "+" + std::string(4, ' ')},
      {std::string(59, ' '), std::string(50, ' ') + "+" + std::string(8, ' ')},
      {std::string(69, ' '), std::string(50, ' ') + "+" + std::string(8, ' ') + "+" + std::string(9, ' ')},
      {std::string(50, 'x') + "-" + std::string(8, 'x') + "-x", std::string(50, 'x') + "-" + std::string(8, 'x') + "-x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string line = c.in;
    saal::tle::fix_blank_exponent_sign(line);
    // The input length is printed so a failing case can be told apart.
    EXPECT_EQ(line, c.out) << c.in.size();
  }
}

TEST(AddCheckSums, AppendsTheDigitOfEachLine) {
  // Check digits of published lines, computed by hand: digits count, '-' counts 1.
  std::string l1 = test::kIss.first.substr(0, 68), l2 = test::kIss.second.substr(0, 68);
  // Cutting each line to 68 characters drops its check digit, so this passes only if
  // add_check_sums appends exactly the digit the full line ends with.
  ASSERT_TRUE(saal::tle::add_check_sums(l1, l2).ok());
  EXPECT_EQ(l1, test::kIss.first);
  EXPECT_EQ(l2, test::kIss.second);
  // A line that has its digit already gets a second one.
  std::string a = test::kIss.first, b = test::kIss.second;
  ASSERT_TRUE(saal::tle::add_check_sums(a, b).ok());
  // No length check is made before appending: a 69-character line grows to 70.
  EXPECT_EQ(a.size(), 70u);
  EXPECT_EQ(b.size(), 70u);
}

TEST(ArraysToLines, LinesComeBackTrimmedWithoutCheckDigits) {
  const TLE t = test::load(test::kIss);
  auto lines = saal::tle::arrays_to_lines(t.get_elset_array(), t.get_xs_tle());
  EXPECT_EQ(lines.first.size(), 68u);
  EXPECT_EQ(lines.second.size(), 68u);
  // The regenerated line matches the input up to column 44, then prints the zero second-derivative
  // field as 00000+0 where the input had 00000-0.
  EXPECT_EQ(lines.first.substr(0, 62), test::kIss.first.substr(0, 44) + " 00000+0 -11606-4 ");
  EXPECT_EQ(lines.second.substr(0, 63), test::kIss.second.substr(0, 63));
}

TEST(LinesToArrays, TextKeepsTheLetterAndTwelveDesignatorCharacters) {
  auto parsed = saal::tle::lines_to_arrays(test::kIss.first, test::kIss.second);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  ASSERT_GE(parsed->text.size(), 13u);
  // The text starts with the classification letter, followed by the 12-character designator field
  // padded with blanks.
  EXPECT_EQ(parsed->text.substr(0, 13), "U98067A      ");
  EXPECT_EQ(parsed->array[0], 25544.0);
  // Slot 0 holds the satellite number and slot 25 the line-2 mean motion, each read unchanged.
  EXPECT_EQ(parsed->array[25], 15.72125391);
}

TEST(LoadArrays, RefusalGivesTheLibraryText) {
  saal::tle::ElsetArray xa{};
  // Slot 5 holds the ephemeris type; 3 makes the library refuse the array, and the refusal must
  // name the library call.
  xa[5] = 3.0;  // no such ephemeris type
  auto key = saal::tle::load_arrays(xa, "U");
  ASSERT_FALSE(key.ok());
  EXPECT_NE(key.error().find("TleAddSatFrArray"), std::string::npos) << key.error();
}

TEST(Sgp4Wrappers, UnknownKeysGiveTheLibraryText) {
  // A key that was never loaded: every SGP4 wrapper must fail, and the position-velocity error
  // must quote the key.
  const int64_t missing = 987654321;
  EXPECT_FALSE(saal::sgp4::load(missing).ok());
  EXPECT_FALSE(saal::sgp4::remove(missing).ok());
  auto pv = saal::sgp4::get_position_velocity(missing, 27000.0);
  ASSERT_FALSE(pv.ok());
  EXPECT_NE(pv.error().find("987654321"), std::string::npos) << pv.error();
  EXPECT_FALSE(saal::sgp4::get_full_state(missing, 27000.0).ok());
  EXPECT_FALSE(saal::sgp4::get_equinoctial(missing, 27000.0).ok());
  EXPECT_FALSE(saal::sgp4::reepoch_tle(missing, 27000.0).ok());
}

TEST(Sgp4Wrappers, FullStateCarriesTheStateAndTheMeanElements) {
  const TLE t = test::load(test::kIss);
  const double when = t.keplerian_state.epoch.days_since_1950 + 0.2;
  auto full = saal::sgp4::get_full_state(t.key(), when);
  auto pv = saal::sgp4::get_position_velocity(t.key(), when);
  ASSERT_TRUE(full.ok() && pv.ok());
  // Slot 0 is minutes since the epoch: 0.2 day × 1440 = 288. Slot 1 echoes the requested day
  // count.
  EXPECT_NEAR((*full)[0], 0.2 * 1440.0, 1e-8);  // minutes, to the day count's resolution
  EXPECT_EQ((*full)[1], when);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ((*full)[2 + k], pv->position[k]);
    EXPECT_EQ((*full)[5 + k], pv->velocity[k]);
  }
  // Slot 15 is checked against the loaded TLE's semi-major axis and slot 17 against the line-2
  // inclination of 51.6416°.
  EXPECT_NEAR((*full)[15], t.keplerian_state.elements.semi_major_axis, 5.0);  // a, km
  EXPECT_NEAR((*full)[17], 51.6416, 1e-3);                                   // i, deg
}

TEST(Sgp4Wrappers, ReEpochedLinesAreTrimmedAndReadable) {
  const TLE t = test::load(test::kIss);
  // Re-epoching one day later must give 68-character lines (no check digits) that start with no
  // blank and parse again.
  auto lines = saal::sgp4::reepoch_tle(t.key(), t.keplerian_state.epoch.days_since_1950 + 1.0);
  ASSERT_TRUE(lines.ok()) << lines.error();
  EXPECT_EQ(lines->first.size(), 68u);
  EXPECT_EQ(lines->second.size(), 68u);
  EXPECT_NE(lines->first.front(), ' ');
  EXPECT_TRUE(TLE::from_two_lines(lines->first, lines->second).ok());
}

TEST(RelativeArray, SecondaryRelativeToThePrimaryInItsRadialInTrackCrossTrackFrame) {
  // The primary lies on x and moves along y, so radial, in-track and cross-track match x, y and z.
  // The secondary's offset (10, 5, 3) then appears unrotated in slots 2–4.
  const std::array<double, 6> primary{7000.0, 0.0, 0.0, 0.0, 7.5, 0.0};
  const std::array<double, 6> secondary{7010.0, 5.0, 3.0, 0.01, 7.52, 0.02};
  const auto rel = saal::satellite::get_relative_array(primary, secondary, 1, 27000.0);
  EXPECT_NEAR(rel[0], std::sqrt(100.0 + 25.0 + 9.0), 1e-12);
  EXPECT_NEAR(rel[2], 10.0, 1e-12);  // radial
  EXPECT_NEAR(rel[3], 5.0, 1e-12);   // in-track
  EXPECT_NEAR(rel[4], 3.0, 1e-12);   // cross-track
  EXPECT_NEAR(rel[5], std::sqrt(0.01 * 0.01 + 0.02 * 0.02 + 0.02 * 0.02), 1e-12);
  // Slot 10 is the difference of the two radii, not the range; every slot from 12 to 99 stays
  // zero.
  EXPECT_NEAR(rel[10], std::sqrt(7010.0 * 7010.0 + 25.0 + 9.0) - 7000.0, 1e-9);
  for (int k = 12; k < 100; ++k) EXPECT_EQ(rel[k], 0.0) << k;
}

}  // namespace
}  // namespace orv
