// TleLinesToArray: field values read off the lines by eye, epochs against ERFA's calendar,
// alpha-5 numbers, accepted line variants and a table of faulty lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures.h"

namespace {
using tle_test::Arrays;
using tle_test::erfa_ds50;
using tle_test::read_lines;

TEST(TleRead, PublishedIssFieldsAsPrinted) {
  const Arrays a = read_lines(tle_test::kIssLine1, tle_test::kIssLine2);
  ASSERT_EQ(a.status, 0) << a.error;
  EXPECT_EQ(a.xa[0], 25544.0);
  EXPECT_NEAR(a.xa[1], erfa_ds50(2008, 264.51782528), 1e-11);
  EXPECT_DOUBLE_EQ(a.xa[2], -0.00002182);
  EXPECT_EQ(a.xa[3], 0.0);
  EXPECT_DOUBLE_EQ(a.xa[4], -0.11606e-4);
  EXPECT_EQ(a.xa[5], 0.0);
  EXPECT_DOUBLE_EQ(a.xa[20], 51.6416);
  EXPECT_DOUBLE_EQ(a.xa[21], 247.4627);
  EXPECT_DOUBLE_EQ(a.xa[22], 0.0006703);
  EXPECT_DOUBLE_EQ(a.xa[23], 130.5360);
  EXPECT_DOUBLE_EQ(a.xa[24], 325.0288);
  EXPECT_DOUBLE_EQ(a.xa[25], 15.72125391);
  EXPECT_EQ(a.xa[26], 56353.0);
  EXPECT_EQ(a.xa[27], 292.0);
  for (int i : {6, 19, 28, 32, 38, 63}) EXPECT_EQ(a.xa[i], 0.0) << "position " << i;
  // Classification, then the 8-column designator padded with blanks to 12 characters.
  EXPECT_EQ(std::string(a.xs.data()), "U98067A      ");
  EXPECT_EQ(a.xs[13], '\0');
}

TEST(TleRead, ExtendedSetPutsAgomAndBTermApart) {
  const auto& f = tle_test::fixtures()[5];
  ASSERT_STREQ(f.name, "xp_type4");
  const Arrays a = read_lines(f.line1, f.line2);
  ASSERT_EQ(a.status, 0) << a.error;
  EXPECT_EQ(a.xa[5], 4.0);
  EXPECT_DOUBLE_EQ(a.xa[38], 0.01234567);  // AGOM from the first-derivative field
  EXPECT_DOUBLE_EQ(a.xa[32], 0.22000e-1);  // B-term from the B* field
  EXPECT_EQ(a.xa[2], 0.0);
  EXPECT_EQ(a.xa[3], 0.0);
  EXPECT_EQ(a.xa[4], 0.0);
  EXPECT_EQ(a.xs[0], 'S');
}

// The exponent fields: implied decimal point before five digits and a power of ten.
TEST(TleRead, ExponentFields) {
  struct Case {
    const char* nddot;
    const char* bstar;
    double want_nddot, want_bstar;
  };
  const Case cases[] = {
      {" 12345-8", "-11606-4", 0.12345e-8, -0.11606e-4},
      {" 12345 1", " 54321 0", 1.2345, 0.54321},  // blank exponent sign reads as '+'
      {"-45678-9", " 99999-9", -0.45678e-9, 0.99999e-9},
      {" 99999+9", "-99999+9", 0.99999e9, -0.99999e9},
      {" 00000-0", " 00000+0", 0.0, 0.0},
      {"+12345-3", "  1234-3", 0.12345e-3, 0.01234e-3},  // '+' sign, leading blank digit
      {"        ", "        ", 0.0, 0.0},                // blank fields
  };
  for (const Case& c : cases) {
    std::string l1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  292";
    l1.replace(44, 8, c.nddot);
    l1.replace(53, 8, c.bstar);
    const Arrays a = read_lines(l1.c_str(), tle_test::kIssLine2);
    ASSERT_EQ(a.status, 0) << l1 << ": " << a.error;
    EXPECT_DOUBLE_EQ(a.xa[3], c.want_nddot) << c.nddot;
    EXPECT_DOUBLE_EQ(a.xa[4], c.want_bstar) << c.bstar;
  }
}

// Digits after an implied decimal point end in the field's last column. A blank among or
// after them is refused, naming the field: taken as the digits alone, eccentricity "000153 "
// would be 1.53e-5, while a reader that takes the columns after the point (blanks as
// zeros) gets 1.53e-4. Blanks count 0 in the check digit, so each line carries a valid one
// and only the field can refuse it.
TEST(TleRead, BlankAmongOrAfterImpliedPointDigitsIsRefused) {
  auto with_check_digit = [](std::string line) {
    int sum = 0;
    for (char c : line.substr(0, 68)) sum += c >= '0' && c <= '9' ? c - '0' : c == '-' ? 1 : 0;
    return line.substr(0, 68) + static_cast<char>('0' + sum % 10);
  };
  struct Case {
    int line, col;  // where the field starts, counted from 1
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {2, 27, "000153 ", "line 2 column 27-33 (eccentricity)"},
      {2, 27, "153    ", "line 2 column 27-33 (eccentricity)"},
      {2, 27, "  1530 ", "line 2 column 27-33 (eccentricity)"},
      {2, 27, "00 1530", "line 2 column 27-33 (eccentricity)"},
      {1, 45, " 1234 -3", "line 1 column 45-52 (second derivative)"},
      {1, 45, "-12 45-3", "line 1 column 45-52 (second derivative)"},
      {1, 45, "   12 +1", "line 1 column 45-52 (second derivative)"},
      {1, 54, " 1160 -4", "line 1 column 54-61 (B*)"},
      {1, 54, "-1 606-4", "line 1 column 54-61 (B*)"},
      {1, 54, "+1    -4", "line 1 column 54-61 (B*)"},
  };
  for (const Case& c : cases) {
    std::string l[2] = {tle_test::kIssLine1, tle_test::kIssLine2};
    l[c.line - 1].replace(c.col - 1, std::strlen(c.text), c.text);
    const std::string l1 = with_check_digit(l[0]), l2 = with_check_digit(l[1]);
    const Arrays a = read_lines(l1.c_str(), l2.c_str());
    EXPECT_NE(a.status, 0) << c.text;
    EXPECT_NE(a.error.find(std::string(c.field) + ": cannot read '" + c.text + "'"), std::string::npos)
        << c.text << ": " << a.error;
    EXPECT_NE(a.error.find("implied decimal"), std::string::npos) << c.text << ": " << a.error;
    for (double v : a.xa) ASSERT_EQ(v, 0.0) << c.text;
  }
  // Leading blanks read as zeros, as every reader of the format takes them.
  const std::string l2 = with_check_digit(std::string(tle_test::kIssLine2).replace(26, 7, "   1530"));
  const Arrays a = read_lines(tle_test::kIssLine1, l2.c_str());
  ASSERT_EQ(a.status, 0) << a.error;
  EXPECT_EQ(a.xa[22], 0.000153);
}

// Two-digit years: 57-99 are 19YY, 00-56 are 20YY. Expected counts from ERFA's calendar.
TEST(TleRead, EpochYearsAndDays) {
  struct Case {
    const char* epoch;
    int year;
    double day;
  };
  const Case cases[] = {
      {"57001.00000000", 1957, 1.0},          {"98123.45678901", 1998, 123.45678901},
      {"99365.99999999", 1999, 365.99999999}, {"00001.50000000", 2000, 1.5},
      {"00366.25000000", 2000, 366.25},       {"56366.99999999", 2056, 366.99999999},
      {"24061.54791667", 2024, 61.54791667},
  };
  for (const Case& c : cases) {
    std::string l1 = tle_test::kIssLine1;
    l1.replace(18, 14, c.epoch);
    l1.resize(68);
    const Arrays a = read_lines(l1.c_str(), tle_test::kIssLine2);
    ASSERT_EQ(a.status, 0) << a.error;
    EXPECT_NEAR(a.xa[1], erfa_ds50(c.year, c.day), 1e-11) << c.epoch;
  }
  // 1950-01-01 00:00 is ds50 1.0 by definition: 1957 day 1 is 7 years (2 leap days) later.
  std::string l1 = tle_test::kIssLine1;
  l1.replace(18, 14, "57001.00000000");
  l1.resize(68);
  EXPECT_EQ(read_lines(l1.c_str(), tle_test::kIssLine2).xa[1], 1.0 + 7 * 365 + 2);
}

// Alpha-5: a letter for 10..33 (I and O skipped) followed by four digits.
TEST(TleRead, Alpha5Numbers) {
  struct Case {
    const char* field;
    double number;
  };
  const Case cases[] = {{"A0000", 100000}, {"B1234", 111234}, {"H9999", 179999},
                        {"J0000", 180000}, {"N9999", 229999}, {"P0000", 230000},
                        {"Z9999", 339999}, {"99999", 99999},  {"00005", 5},
                        {"    5", 5}};
  for (const Case& c : cases) {
    std::string l1 = tle_test::kIssLine1, l2 = tle_test::kIssLine2;
    l1.replace(2, 5, c.field);
    l2.replace(2, 5, c.field);
    l1.resize(68);
    l2.resize(68);
    const Arrays a = read_lines(l1.c_str(), l2.c_str());
    ASSERT_EQ(a.status, 0) << c.field << ": " << a.error;
    EXPECT_EQ(a.xa[0], c.number) << c.field;
  }
}

// Variants of the published lines that must read exactly as the lines themselves.
TEST(TleRead, AcceptedLineVariants) {
  const Arrays ref = read_lines(tle_test::kIssLine1, tle_test::kIssLine2);
  ASSERT_EQ(ref.status, 0) << ref.error;
  const std::string l1 = tle_test::kIssLine1, l2 = tle_test::kIssLine2;
  struct Case {
    const char* what;
    std::string line1, line2;
  };
  const Case cases[] = {
      {"68 columns, no check digits", l1.substr(0, 68), l2.substr(0, 68)},
      {"CR LF endings", l1 + "\r\n", l2 + "\r\n"},
      {"LF endings", l1 + "\n", l2 + "\n"},
      {"68 columns with CR LF", l1.substr(0, 68) + "\r\n", l2.substr(0, 68) + "\r\n"},
      {"text after column 69", l1 + "  comment 12345", l2 + "      0.0      1440.0"},
      {"blank column 69", l1.substr(0, 68) + " ", l2.substr(0, 68) + "   "},
  };
  for (const Case& c : cases) {
    const Arrays a = read_lines(c.line1.c_str(), c.line2.c_str());
    ASSERT_EQ(a.status, 0) << c.what << ": " << a.error;
    EXPECT_EQ(a.xa, ref.xa) << c.what;
    EXPECT_EQ(a.xs, ref.xs) << c.what;
  }
}

// Blank optional fields read as zero.
TEST(TleRead, BlankOptionalFields) {
  // Blank designator, ephemeris type, element set number and revolution number.
  const char* l1 = "1 11801U          80230.29629788  .01431103  00000-0  14311-1       ";
  const char* l2 = "2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848     ";
  const Arrays a = read_lines(l1, l2);
  ASSERT_EQ(a.status, 0) << a.error;
  EXPECT_EQ(a.xa[5], 0.0);
  EXPECT_EQ(a.xa[26], 0.0);
  EXPECT_EQ(a.xa[27], 0.0);
  EXPECT_DOUBLE_EQ(a.xa[22], 0.7318036);
  EXPECT_DOUBLE_EQ(a.xa[2], 0.01431103);
  EXPECT_DOUBLE_EQ(a.xa[4], 0.14311e-1);
  EXPECT_EQ(std::string(a.xs.data()), "U            ");
}

// Faulty lines: each fails with a text naming the line and the field, and leaves both
// outputs zeroed.
TEST(TleRead, FaultyLinesFailCleanly) {
  const std::string l1 = tle_test::kIssLine1, l2 = tle_test::kIssLine2;
  auto with = [](std::string s, std::size_t col, const std::string& text) {
    s.replace(col - 1, text.size(), text);  // col counted from 1
    return s;
  };
  auto cut = [](const std::string& s) { return s.substr(0, 68); };  // drop the check digit
  struct Case {
    const char* what;
    std::string line1, line2;
    const char* expect;  // part of the error text
  };
  const Case cases[] = {
      {"line 1 of 67 characters", l1.substr(0, 67), l2, "line 1 has 67 characters"},
      {"empty line 2", l1, "", "line 2 has 0 characters"},
      {"lines swapped", l2, l1, "line 1 column 1 (line number): expected '1', found '2'"},
      {"line 2 numbered 3", l1, with(cut(l2), 1, "3"), "line 2 column 1 (line number)"},
      {"letter in the inclination", l1, with(cut(l2), 9, " 51.6A16"),
       "line 2 column 9-16 (inclination): cannot read ' 51.6A16'"},
      {"NaN in the mean motion", l1, with(cut(l2), 53, "        nan"),
       "line 2 column 53-63 (mean motion)"},
      {"NaN in the inclination", l1, with(cut(l2), 9, "     NaN"),
       "line 2 column 9-16 (inclination)"},
      {"letter in the epoch", with(cut(l1), 19, "08264.5178252X"), l2,
       "line 1 column 19-32 (epoch): cannot read '08264.5178252X'"},
      {"epoch day 400", with(cut(l1), 19, "08400.00000000"), l2,
       "line 1 column 19-32 (epoch): day of year in '08400.00000000' is outside year 2008"},
      {"day 366 of a common year", with(cut(l1), 19, "23366.50000000"), l2,
       "line 1 column 19-32 (epoch)"},
      {"negative epoch day", with(cut(l1), 19, "08-12.00000000"), l2, "line 1 column 19-32 (epoch)"},
      {"decimal point in the eccentricity", l1, with(cut(l2), 27, ".000670"),
       "line 2 column 27-33 (eccentricity)"},
      {"letter in the B* field", with(cut(l1), 54, "-1160X-4"), l2,
       "line 1 column 54-61 (B*): cannot read '-1160X-4'"},
      {"bad exponent sign", with(cut(l1), 45, " 00000*0"), l2,
       "line 1 column 45-52 (second derivative)"},
      {"letter in the first derivative", with(cut(l1), 34, "-.0000E182"), l2,
       "line 1 column 34-43 (first derivative)"},
      {"letter in the element set number", with(cut(l1), 65, " 29x"), l2,
       "line 1 column 65-68 (element set number)"},
      {"letter in the revolution number", l1, with(cut(l2), 64, "5635x"),
       "line 2 column 64-68 (revolution number)"},
      {"satellite numbers differ", l1, with(cut(l2), 3, "25545"), "satellite numbers differ"},
      {"alpha-5 with I", with(cut(l1), 3, "I0001"), with(cut(l2), 3, "I0001"),
       "line 1 column 3-7 (satellite number): cannot read 'I0001'"},
      {"lower-case alpha-5", with(cut(l1), 3, "b1234"), with(cut(l2), 3, "b1234"),
       "line 1 column 3-7 (satellite number)"},
      {"wrong check digit line 1", with(l1, 69, "8"), l2,
       "line 1 column 69 (check digit): '8' does not match the checksum 7"},
      {"wrong check digit line 2", l1, with(l2, 69, "0"), "line 2 column 69 (check digit)"},
      {"letter as check digit", l1, with(l2, 69, "x"), "line 2 column 69 (check digit)"},
      {"unknown ephemeris type", with(cut(l1), 63, "3"), l2,
       "line 1 column 63 (ephemeris type): unknown type '3'"},
      {"fields shifted one column", " " + cut(l1).substr(0, 67), l2, "line 1 column 1"},
      {"line 2 shifted one column right", l1, "2 " + cut(l2).substr(1, 67),
       "line 2 column 8: expected the blank between two fields"},
  };
  for (const Case& c : cases) {
    const Arrays a = read_lines(c.line1.c_str(), c.line2.c_str());
    EXPECT_NE(a.status, 0) << c.what;
    EXPECT_NE(a.error.find("TleLinesToArray: "), std::string::npos) << c.what << ": " << a.error;
    EXPECT_NE(a.error.find(c.expect), std::string::npos)
        << c.what << ": error text '" << a.error << "' lacks '" << c.expect << "'";
    for (double v : a.xa) ASSERT_EQ(v, 0.0) << c.what;
    for (char ch : a.xs) ASSERT_EQ(ch, '\0') << c.what;
  }
}

TEST(TleRead, NullArgumentsFail) {
  Arrays a = read_lines(nullptr, tle_test::kIssLine2);
  EXPECT_NE(a.status, 0);
  EXPECT_NE(a.error.find("line 1 is missing"), std::string::npos) << a.error;
  for (double v : a.xa) EXPECT_EQ(v, 0.0);
  a = read_lines(tle_test::kIssLine1, nullptr);
  EXPECT_NE(a.status, 0);
  EXPECT_NE(a.error.find("line 2 is missing"), std::string::npos) << a.error;
  char xs[SAAL_TEXT_LEN + 1];
  EXPECT_NE(TleLinesToArray(tle_test::kIssLine1, tle_test::kIssLine2, nullptr, xs), 0);
  EXPECT_EQ(xs[0], '\0');
}

}  // namespace
