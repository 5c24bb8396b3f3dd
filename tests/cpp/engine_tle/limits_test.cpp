// The limits of the element fields, shared by TleLinesToArray and TleGPArrayToLines: the
// reader refuses values outside them with a text naming the line, the columns and the
// field; the writer refuses the same values (filling the field with '*') and never throws,
// whatever the array holds; and whatever the writer accepts reads back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "fixtures.h"
#include "saalengine/dllmain.h"

namespace {
using tle_test::Arrays;
using tle_test::Lines;
using tle_test::read_lines;
using tle_test::write_lines;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::array<double, 64> iss_array() {
  const Arrays a = read_lines(tle_test::kIssLine1, tle_test::kIssLine2);
  EXPECT_EQ(a.status, 0) << a.error;
  return a.xa;
}

// The published ISS lines (68 columns) with `text` written over line `line` from column
// `col`.
std::pair<std::string, std::string> iss_with(int line, int col, const std::string& text) {
  std::string l1 = tle_test::data_columns(tle_test::kIssLine1);
  std::string l2 = tle_test::data_columns(tle_test::kIssLine2);
  (line == 1 ? l1 : l2).replace(static_cast<std::size_t>(col - 1), text.size(), text);
  return {l1, l2};
}

TEST(TleLimits, ReaderRefusesValuesOutsideTheFieldRanges) {
  struct Case {
    int line, col;
    const char* text;
    const char* expect;
  };
  const Case cases[] = {
      {2, 9, " 1915784", "line 2 column 9-16 (inclination): ' 1915784' is outside 0 to 180 deg"},
      {2, 9, "1000.000", "line 2 column 9-16 (inclination)"},
      {2, 9, "180.0001", "line 2 column 9-16 (inclination)"},
      {2, 9, "-10.0000", "line 2 column 9-16 (inclination)"},
      {2, 18, "8714.321", "line 2 column 18-25 (right ascension of the node)"},
      {2, 18, "360.0001", "line 2 column 18-25 (right ascension of the node)"},
      {2, 18, " -0.5000", "line 2 column 18-25 (right ascension of the node)"},
      {2, 35, "99999999", "line 2 column 35-42 (argument of perigee)"},
      {2, 44, "-90.0000", "line 2 column 44-51 (mean anomaly)"},
      {2, 53, "151.5      ", "line 2 column 53-63 (mean motion): '151.5      ' is outside"},
      {2, 53, "100.0000000", "line 2 column 53-63 (mean motion)"},
      {2, 53, " 0.00000000", "line 2 column 53-63 (mean motion)"},
      {2, 53, "0.000000004", "line 2 column 53-63 (mean motion)"},  // writes as zero
      {2, 53, "-15.7212539", "line 2 column 53-63 (mean motion)"},
      {2, 53, "92200000000", "line 2 column 53-63 (mean motion)"},
      // Days of year run from 1.0 to below 366.0 (367.0 in leap years); day 0.x is not a
      // day of the year (1957 day 0.5 would be 1956).
      {1, 19, "57000.50000000",
       "line 1 column 19-32 (epoch): day of year in '57000.50000000' is outside year 1957 (1.0 to "
       "below 366.0)"},
      {1, 19, "24000.50000000",
       "(epoch): day of year in '24000.50000000' is outside year 2024 (1.0 to below 367.0)"},
      {1, 19, "24000.99999999", "(epoch): day of year in '24000.99999999' is outside year 2024"},
      {1, 19, "23366.00000000", "(epoch): day of year in '23366.00000000' is outside year 2023"},
      {1, 19, "24367.00000000", "(epoch): day of year in '24367.00000000' is outside year 2024"},
      {1, 19, "56367.00000000", "(epoch): day of year in '56367.00000000' is outside year 2056"},
      // Text columns hold printable ASCII only, as the writer writes them.
      {1, 15, "\xa0", "line 1 column 15 (international designator): byte 0xA0 is not a printable ASCII"},
      {1, 10, "\xc3\xa9", "line 1 column 10 (international designator): byte 0xC3"},
      {1, 17, "\x7f", "line 1 column 17 (international designator): byte 0x7F"},
      {1, 8, "\t", "line 1 column 8 (classification): byte 0x09 is not a printable ASCII"},
  };
  for (const Case& c : cases) {
    const auto [l1, l2] = iss_with(c.line, c.col, c.text);
    const Arrays a = read_lines(l1.c_str(), l2.c_str());
    EXPECT_NE(a.status, 0) << c.text;
    EXPECT_NE(a.error.find(c.expect), std::string::npos)
        << c.text << ": error text '" << a.error << "' lacks '" << c.expect << "'";
    for (double v : a.xa) ASSERT_EQ(v, 0.0) << c.text;
  }
}

TEST(TleLimits, ReaderAcceptsTheFieldLimits) {
  struct Case {
    int line, col;
    const char* text;
    int pos;
    double want;
    double unit;  // of the last digit the writer prints
  };
  const Case cases[] = {
      {2, 9, "180.0000", 20, 180.0, 1e-4},          {2, 9, "  0.0000", 20, 0.0, 1e-4},
      {2, 18, "360.0000", 21, 360.0, 1e-4},         {2, 35, "  0.0000", 23, 0.0, 1e-4},
      {2, 44, "360.0000", 24, 360.0, 1e-4},         {2, 53, "99.99999999", 25, 99.99999999, 1e-8},
      {2, 53, " 0.00000001", 25, 1e-8, 1e-8},       {2, 53, "0.000000005", 25, 5e-9, 1e-8},
      {1, 34, "9999999999", 2, 9999999999.0, 1.0}, {1, 34, "-999999999", 2, -999999999.0, 1.0},
      {1, 34, "1234567890", 2, 1234567890.0, 1.0}, {1, 34, "-.99999999", 2, -0.99999999, 1e-8},
      {1, 34, ".000000005", 2, 5e-9, 1e-8},
      // First and last days of a leap and a common year (1 January 2023 is ds50 26664.0, 2024
      // 27029.0, 1957 2558.0).
      {1, 19, "24001.00000000", 1, 27029.0, 1e-8}, {1, 19, "24366.99999999", 1, 27394.99999999, 1e-8},
      {1, 19, "23365.99999999", 1, 27028.99999999, 1e-8}, {1, 19, "57001.00000000", 1, 2558.0, 1e-8},
  };
  for (const Case& c : cases) {
    const auto [l1, l2] = iss_with(c.line, c.col, c.text);
    const Arrays a = read_lines(l1.c_str(), l2.c_str());
    ASSERT_EQ(a.status, 0) << c.text << ": " << a.error;
    EXPECT_DOUBLE_EQ(a.xa[c.pos], c.want) << c.text;
    // What was read is written again and reads back to the same array.
    const Lines w = write_lines(a.xa, a.xs.data());
    ASSERT_FALSE(w.has_stars()) << c.text << ": " << w.l1 << " / " << w.l2 << ": " << w.error;
    const Arrays back = read_lines(w.l1.c_str(), w.l2.c_str());
    ASSERT_EQ(back.status, 0) << c.text << ": " << back.error;
    const double got = c.pos >= 21 && c.pos <= 24 ? std::fmod(back.xa[c.pos], 360.0) : back.xa[c.pos];
    const double want = c.pos >= 21 && c.pos <= 24 ? std::fmod(c.want, 360.0) : c.want;
    EXPECT_LE(std::fabs(got - want), 0.5 * c.unit * (1 + 1e-9)) << c.text;
  }
}

// Every field the writer fills, with values it must refuse: NaN, infinities, values past
// the field's range and values too large for an integer count of printed units (the
// former abort). The field is filled with '*', the error names it, nothing is thrown.
TEST(TleLimits, WriterRefusesWhatTheReaderWouldRefuse) {
  struct Case {
    int pos;
    double value;
    int line, col, width;
    const char* name;
  };
  const Case cases[] = {
      {25, 9.22e10, 2, 53, 11, "mean motion"},  {25, 1e300, 2, 53, 11, "mean motion"},
      {25, -1e300, 2, 53, 11, "mean motion"},   {25, kInf, 2, 53, 11, "mean motion"},
      {25, kNan, 2, 53, 11, "mean motion"},     {25, 0.0, 2, 53, 11, "mean motion"},
      {25, 4.9e-9, 2, 53, 11, "mean motion"},   {25, -1.0, 2, 53, 11, "mean motion"},
      {25, 99.999999995, 2, 53, 11, "mean motion"},
      {20, -0.0001, 2, 9, 8, "inclination"},   {20, 180.00006, 2, 9, 8, "inclination"},
      {20, 1e19, 2, 9, 8, "inclination"},      {20, -kInf, 2, 9, 8, "inclination"},
      {21, kNan, 2, 18, 8, "node"},            {23, kInf, 2, 35, 8, "argument of perigee"},
      {24, -kInf, 2, 44, 8, "mean anomaly"},   {22, -1e-9, 2, 27, 7, "eccentricity"},
      {22, kNan, 2, 27, 7, "eccentricity"},    {22, 1e300, 2, 27, 7, "eccentricity"},
      {2, 1e10, 1, 34, 10, "first derivative"}, {2, -1e9, 1, 34, 10, "first derivative"},
      {2, kNan, 1, 34, 10, "first derivative"}, {2, 1e300, 1, 34, 10, "first derivative"},
      {3, 0.999996e9, 1, 45, 8, "second derivative"}, {3, -kInf, 1, 45, 8, "second derivative"},
      {3, 1e300, 1, 45, 8, "second derivative"}, {4, kNan, 1, 54, 8, "B*"},
      {4, -1e9, 1, 54, 8, "B*"},               {27, -1.0, 1, 65, 4, "element set number"},
      {27, kNan, 1, 65, 4, "element set number"}, {27, 1e300, 1, 65, 4, "element set number"},
      {26, -0.6, 2, 64, 5, "revolution number"}, {26, kInf, 2, 64, 5, "revolution number"},
      {0, kNan, 1, 3, 5, "satellite number"},   {0, 1e300, 1, 3, 5, "satellite number"},
      {1, kNan, 1, 19, 14, "epoch"},           {1, -1e300, 1, 19, 14, "epoch"},
      {1, 2557.5, 1, 19, 14, "epoch"},  // 1956-12-31 12:00
  };
  for (const Case& c : cases) {
    std::array<double, 64> xa = iss_array();
    xa[c.pos] = c.value;
    const Lines w = write_lines(xa);
    const std::string& line = c.line == 1 ? w.l1 : w.l2;
    ASSERT_EQ(line.size(), 68u) << c.name << " " << c.value;
    EXPECT_EQ(line.substr(static_cast<std::size_t>(c.col - 1), static_cast<std::size_t>(c.width)),
              std::string(static_cast<std::size_t>(c.width), '*'))
        << c.name << " " << c.value << ": " << line;
    EXPECT_NE(w.error.find(c.name), std::string::npos) << c.value << ": " << w.error;
    EXPECT_NE(read_lines(w.l1.c_str(), w.l2.c_str()).status, 0) << c.name << " " << c.value;
  }
}

// A designator is written only as printable ASCII: other bytes (a character of another
// script, or one cut in the middle of its bytes at column 17) are refused.
TEST(TleLimits, DesignatorIsPrintableAscii) {
  const std::array<double, 64> xa = iss_array();
  for (const char* xs : {"U98067\xc3\xa9", "Ua\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "U98\t67A", "U98\x7f"}) {
    const Lines w = write_lines(xa, xs);
    EXPECT_EQ(w.l1.substr(9, 8), "********") << w.l1;
    EXPECT_NE(w.error.find("designator"), std::string::npos) << w.error;
  }
  const Lines w = write_lines(xa, "U98067A~");
  EXPECT_EQ(w.l1.substr(9, 8), "98067A~ ");
  EXPECT_EQ(w.error, "");
}

// Values just inside each field's limits are written, read back within half a unit of the
// last printed digit, and written again to the same lines.
TEST(TleLimits, WriterAcceptsTheFieldLimits) {
  struct Case {
    int pos;
    double value;
    double unit;  // of the last printed digit
  };
  const Case cases[] = {
      {25, 99.999999994, 1e-8},   {25, 5e-9, 1e-8},       {20, 180.00004, 1e-4},
      {20, -0.00004, 1e-4},       {22, 0.99999994, 1e-7},  {2, 9999999999.4, 1.0},
      {2, -999999999.4, 1.0},     {3, 0.999994e9, 1e4},    {4, -0.999994e9, 1e4},
      {4, 1e-14, 1e-14},          {0, 339999.0, 1.0},      {0, 0.0, 1.0},
      {1, 2558.0, 1e-8},  // 1957-01-01 0h
      {1, 39082.999999994, 1e-8},  // 2056-12-31 23:59:59.9999995
  };
  for (const Case& c : cases) {
    std::array<double, 64> xa = iss_array();
    xa[c.pos] = c.value;
    const Lines w = write_lines(xa);
    ASSERT_FALSE(w.has_stars()) << c.value << ": " << w.l1 << " / " << w.l2 << ": " << w.error;
    EXPECT_EQ(w.error, "") << c.value;
    const Arrays back = read_lines(w.l1.c_str(), w.l2.c_str());
    ASSERT_EQ(back.status, 0) << c.value << ": " << back.error;
    EXPECT_LE(std::fabs(back.xa[c.pos] - c.value), 0.5 * c.unit * (1 + 1e-9)) << c.pos << " " << c.value;
    const Lines again = write_lines(back.xa, back.xs.data());
    EXPECT_EQ(again.l1, w.l1);
    EXPECT_EQ(again.l2, w.l2);
  }
}

// Random arrays with every field spread over its range and, in every other array, one
// field moved to within a few printed units of one of its limits: whatever the writer
// accepts reads back within half a printed unit (revolution and element set numbers modulo
// their field) and writes again to the same lines; what it refuses carries '*' and an
// error.
TEST(TleLimits, WrittenLinesReadBack) {
  std::mt19937_64 rng(20240601);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  struct Field {
    int pos;
    double lo, hi, unit;
    bool wraps;     // angles: any finite value is written, reduced into [0, 360)
    double modulo;  // counts written modulo their field (0: none)
  };
  const Field fields[] = {
      {0, 0.0, 339999.0, 1.0, false, 0},   {1, 2558.0, 39083.0, 1e-8, false, 0},
      {2, -999999999.0, 9999999999.0, 1e-8, false, 0},
      {3, -0.99999e9, 0.99999e9, 1e-14, false, 0}, {4, -0.99999e9, 0.99999e9, 1e-14, false, 0},
      {20, 0.0, 180.0, 1e-4, false, 0},    {21, -720.0, 720.0, 1e-4, true, 0},
      {22, 0.0, 1.0, 1e-7, false, 0},      {23, 0.0, 360.0, 1e-4, true, 0},
      {24, -1e6, 1e6, 1e-4, true, 0},      {25, 0.0, 100.0, 1e-8, false, 0},
      {26, 0.0, 99999.0, 1.0, false, 1e5}, {27, 0.0, 9999.0, 1.0, false, 1e4},
  };
  const std::size_t n_fields = sizeof fields / sizeof fields[0];
  int written = 0, refused = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    std::array<double, 64> xa = iss_array();
    for (const Field& f : fields) xa[f.pos] = uniform(f.lo, f.hi);
    if (trial % 2) {
      const Field& f = fields[rng() % n_fields];
      xa[f.pos] = (rng() % 2 ? f.lo : f.hi) + uniform(-3.0, 3.0) * f.unit;
    }
    for (int pos : {0, 26, 27}) xa[pos] = std::round(xa[pos]);
    xa[5] = std::array<double, 4>{0.0, 2.0, 4.0, 6.0}[trial % 4];
    if (xa[5] == 4.0) {
      xa[32] = xa[4];
      xa[38] = xa[2];
    }
    const Lines w = write_lines(xa);
    if (w.has_stars()) {
      EXPECT_NE(w.error, "") << w.l1 << " / " << w.l2;
      ++refused;
      continue;
    }
    ++written;
    ASSERT_EQ(w.error, "");
    const Arrays back = read_lines(w.l1.c_str(), w.l2.c_str());
    ASSERT_EQ(back.status, 0) << w.l1 << " / " << w.l2 << ": " << back.error;
    for (const Field& f : fields) {
      int pos = f.pos;
      if (xa[5] == 4.0 && pos == 3) continue;  // not written for extended sets
      if (xa[5] == 4.0 && pos == 2) pos = 38;
      if (xa[5] == 4.0 && pos == 4) pos = 32;
      double want = xa[pos], got = back.xa[pos];
      double tol = 0.5 * f.unit * (1 + 1e-9);
      if (f.pos == 3 || f.pos == 4) tol += 5e-5 * std::fabs(want);  // five mantissa digits
      if (f.pos == 2) tol += 1e-7 * std::fabs(want);  // as many decimals as fit 10 columns
      if (f.pos == 1) tol += 1e-11;                   // the day count's own precision
      if (f.modulo > 0) want = std::fmod(want, f.modulo);
      if (f.wraps) {
        want = std::fmod(std::fmod(want, 360.0) + 360.0, 360.0);
        if (std::fabs(got - want) > 180.0) got += got < want ? 360.0 : -360.0;
      }
      EXPECT_LE(std::fabs(got - want), tol) << "position " << pos << ": wrote " << xa[pos]
                                            << ", read " << back.xa[pos] << "\n" << w.l1 << "\n" << w.l2;
    }
    const Lines again = write_lines(back.xa, back.xs.data());
    EXPECT_EQ(again.l1, w.l1);
    EXPECT_EQ(again.l2, w.l2);
  }
  // Both outcomes were exercised.
  EXPECT_GT(written, 2000);
  EXPECT_GT(refused, 300);
}

}  // namespace
