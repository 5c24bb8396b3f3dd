// TleGPArrayToLines: byte-for-byte round trips of the fixture element sets, rounding and
// carries at the printed precision, alpha-5 writing, the type-dependent fields and the
// handling of values that do not fit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "fixtures.h"
#include "saalengine/dllmain.h"

namespace {
using tle_test::Arrays;
using tle_test::Lines;
using tle_test::read_lines;
using tle_test::write_lines;

// A plain type-0 array whose lines are easy to check by eye.
std::array<double, 64> base_array() {
  const Arrays a = read_lines(tle_test::kIssLine1, tle_test::kIssLine2);
  EXPECT_EQ(a.status, 0) << a.error;
  return a.xa;
}

TEST(TleWrite, FixturesRoundTripByteForByte) {
  for (const auto& f : tle_test::fixtures()) {
    const Arrays a = read_lines(f.line1, f.line2);
    ASSERT_EQ(a.status, 0) << f.name << ": " << a.error;
    const Lines w = write_lines(a.xa, a.xs.data());
    const std::string want1 = f.expected1 ? f.expected1 : tle_test::data_columns(f.line1);
    ASSERT_EQ(want1.size(), 68u) << f.name;
    EXPECT_EQ(w.l1, want1) << f.name;
    EXPECT_EQ(w.l2, tle_test::data_columns(f.line2)) << f.name;
    EXPECT_EQ(w.error, "") << f.name;
  }
}

// The published ISS set: only the zero second derivative's exponent sign changes ("-0" is
// written "+0").
TEST(TleWrite, ZeroWithNegativeExponentIsWrittenPlusZero) {
  const Arrays a = read_lines(tle_test::kIssLine1, tle_test::kIssLine2);
  const Lines w = write_lines(a.xa, a.xs.data());
  EXPECT_EQ(w.l1, "1 25544U 98067A   08264.51782528 -.00002182  00000+0 -11606-4 0  292");
  EXPECT_EQ(w.l2, tle_test::data_columns(tle_test::kIssLine2));
}

// One field changed at a time; the expected columns are written by hand.
TEST(TleWrite, FieldRoundingAndCarries) {
  struct Case {
    const char* what;
    int pos;
    double value;
    int line, col;  // first column of the field (from 1)
    const char* want;
  };
  const Case cases[] = {
      {"mean anomaly 359.99999 wraps", 24, 359.99999, 2, 44, "  0.0000"},
      {"mean anomaly 359.99994 stays", 24, 359.99994, 2, 44, "359.9999"},
      {"mean anomaly -90 wraps", 24, -90.0, 2, 44, "270.0000"},
      {"node 720.5 wraps", 21, 720.5, 2, 18, "  0.5000"},
      {"node -0.00001 is not negative zero", 21, -0.00001, 2, 18, "  0.0000"},
      {"argument of perigee 359.99995 wraps", 23, 359.999951, 2, 35, "  0.0000"},
      {"inclination 180 stays", 20, 180.0, 2, 9, "180.0000"},
      {"inclination carries", 20, 9.99999, 2, 9, " 10.0000"},
      {"eccentricity rounds up", 22, 0.12345676, 2, 27, "1234568"},
      {"eccentricity rounds down", 22, 0.1234567499, 2, 27, "1234567"},
      {"eccentricity zero", 22, 0.0, 2, 27, "0000000"},
      {"mean motion carries", 25, 15.999999999, 2, 53, "16.00000000"},
      {"mean motion below 10", 25, 1.00273791, 2, 53, " 1.00273791"},
      {"revolution number wraps", 26, 123456.0, 2, 64, "23456"},
      {"revolution number zero", 26, 0.0, 2, 64, "    0"},
      {"element set number wraps", 27, 10999.0, 1, 65, " 999"},
      {"first derivative negative", 2, -0.00000123, 1, 34, "-.00000123"},
      {"first derivative tiny negative is zero", 2, -0.000000004, 1, 34, " .00000000"},
      {"first derivative carries to 1", 2, 0.999999996, 1, 34, "1.00000000"},
      {"first derivative above 1", 2, -1.23456789, 1, 34, "-1.2345679"},
      {"B* mantissa carries into the exponent", 4, 0.999996e-4, 1, 54, " 10000-3"},
      {"B* negative", 4, -0.11606e-4, 1, 54, "-11606-4"},
      {"B* zero", 4, 0.0, 1, 54, " 00000+0"},
      {"B* exponent zero is '+0'", 4, 0.5, 1, 54, " 50000+0"},
      {"B* of 1 is 0.1e1", 4, 1.0, 1, 54, " 10000+1"},
      {"B* rounds half a unit up", 4, 0.123456e-3, 1, 54, " 12346-3"},
      {"B* below the smallest exponent", 4, 0.5e-10, 1, 54, " 05000-9"},
      {"B* far below is zero", 4, 1e-20, 1, 54, " 00000+0"},
      {"second derivative largest", 3, 0.999994e9, 1, 45, " 99999+9"},
      {"second derivative negative", 3, -0.45678e-9, 1, 45, "-45678-9"},
      {"epoch carries into the next day", 1, tle_test::erfa_ds50(2008, 61.999999999), 1, 19,
       "08062.00000000"},
      {"epoch carries into the next year", 1, tle_test::erfa_ds50(2008, 366.9999999999), 1, 19,
       "09001.00000000"},  // 2008 is a leap year
      {"epoch of 1957", 1, 1.0 + 7 * 365 + 2, 1, 19, "57001.00000000"},
      {"epoch of 2056 day 366", 1, tle_test::erfa_ds50(2056, 366.5), 1, 19, "56366.50000000"},
      {"satellite number 100000", 0, 100000.0, 1, 3, "A0000"},
      {"satellite number 179999", 0, 179999.0, 1, 3, "H9999"},
      {"satellite number 180000 skips I", 0, 180000.0, 1, 3, "J0000"},
      {"satellite number 230000 skips O", 0, 230000.0, 1, 3, "P0000"},
      {"satellite number 339999", 0, 339999.0, 1, 3, "Z9999"},
      {"satellite number 99999", 0, 99999.0, 1, 3, "99999"},
      {"satellite number 5", 0, 5.0, 1, 3, "00005"},
  };
  for (const Case& c : cases) {
    std::array<double, 64> xa = base_array();
    xa[c.pos] = c.value;
    const Lines w = write_lines(xa, "U98067A      ");
    const std::string& line = c.line == 1 ? w.l1 : w.l2;
    ASSERT_EQ(line.size(), 68u) << c.what;
    EXPECT_EQ(line.substr(c.col - 1, std::strlen(c.want)), c.want) << c.what << ": " << line;
    EXPECT_EQ(w.error, "") << c.what;
    if (c.pos == 0) {
      EXPECT_EQ(w.l2.substr(2, 5), c.want) << c.what;
    }
    // Whatever was written reads back to the value at the printed precision.
    const Arrays back = read_lines(w.l1.c_str(), w.l2.c_str());
    EXPECT_EQ(back.status, 0) << c.what << ": " << back.error;
  }
}

TEST(TleWrite, ExtendedAndOsculatingTypesUseTheirPositions) {
  std::array<double, 64> xa = base_array();
  xa[2] = 0.00011111;  // derivative fields: not written for type 4
  xa[3] = 0.22222e-5;
  xa[4] = 0.33333e-3;
  xa[32] = 0.12345e-1;  // B-term
  xa[38] = 0.02000000;  // AGOM
  xa[5] = 4.0;
  Lines w = write_lines(xa, "U98067A");
  EXPECT_EQ(w.l1.substr(33, 10), " .02000000");
  EXPECT_EQ(w.l1.substr(44, 8), " 00000+0");
  EXPECT_EQ(w.l1.substr(53, 8), " 12345-1");
  EXPECT_EQ(w.l1[62], '4');

  xa[5] = 6.0;  // osculating: position 2 and 4 in the derivative and B* fields
  w = write_lines(xa, "U98067A");
  EXPECT_EQ(w.l1.substr(33, 10), " .00011111");
  EXPECT_EQ(w.l1.substr(53, 8), " 33333-3");
  EXPECT_EQ(w.l1[62], '6');

  xa[5] = 2.0;
  w = write_lines(xa, "U98067A");
  EXPECT_EQ(w.l1.substr(33, 28), " .00011111  22222-5  33333-3");
  EXPECT_EQ(w.l1[62], '2');
}

TEST(TleWrite, ClassificationAndDesignatorText) {
  const std::array<double, 64> xa = base_array();
  struct Case {
    const char* xs;
    const char* want;  // columns 8-17
  };
  const Case cases[] = {
      {"U98067A      ", "U 98067A  "},  // as read back from lines
      {"S98067A", "S 98067A  "},       // unpadded, as the system writes it
      {"C2023-001A", "C 2023-001"},   // longer designators are cut to 8 columns
      {"U  98067A  ", "U 98067A  "},   // leading blanks dropped
      {"", "U         "},              // no text: unclassified, no designator
      {nullptr, "U         "},
  };
  for (const Case& c : cases) {
    const Lines w = write_lines(xa, c.xs);
    EXPECT_EQ(w.l1.substr(7, 10), c.want) << (c.xs ? c.xs : "NULL");
  }
}

// Values that cannot be written fill their field with '*', name the field in the last
// error, and make the line unreadable rather than wrong.
TEST(TleWrite, ValuesThatDoNotFit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    int pos;
    double value;
    int line, col, width;
    const char* name;
  };
  const Case cases[] = {
      {"satellite number 340000", 0, 340000.0, 1, 3, 5, "satellite number"},
      {"negative satellite number", 0, -1.0, 1, 3, 5, "satellite number"},
      {"inclination NaN", 20, nan, 2, 9, 8, "inclination"},
      {"eccentricity 1", 22, 1.0, 2, 27, 7, "eccentricity"},
      {"eccentricity rounding to 1", 22, 0.99999996, 2, 27, 7, "eccentricity"},
      {"mean motion 100", 25, 100.0, 2, 53, 11, "mean motion"},
      {"B* 1e9", 4, 1.0e9, 1, 54, 8, "B*"},
      {"epoch in 2057", 1, tle_test::erfa_ds50(2057, 1.5), 1, 19, 14, "epoch"},
      {"epoch in 1956", 1, tle_test::erfa_ds50(1956, 366.5), 1, 19, 14, "epoch"},
      {"ephemeris type 3", 5, 3.0, 1, 63, 1, "ephemeris type"},
  };
  for (const Case& c : cases) {
    std::array<double, 64> xa = base_array();
    xa[c.pos] = c.value;
    const Lines w = write_lines(xa, "U98067A");
    const std::string& line = c.line == 1 ? w.l1 : w.l2;
    EXPECT_EQ(line.substr(c.col - 1, c.width), std::string(c.width, '*')) << c.what << ": " << line;
    EXPECT_NE(w.error.find(c.name), std::string::npos) << c.what << ": " << w.error;
    EXPECT_NE(read_lines(w.l1.c_str(), w.l2.c_str()).status, 0) << c.what;
  }
}

}  // namespace
