// Reading B3 cards: one hand-written card per observation type, each with its values worked
// out by hand from the column layout (implied decimals, overpunched signs, range exponent,
// right ascension in time units, alpha-5 numbers, two-digit years, equinox codes).
#include <cmath>
#include <string>
#include <vector>

#include "helpers.h"
#include "saalengine/dllmain.h"

namespace {

using obs_test::Fields;

// Day counts by hand: 1950-01-01 is 1.0, so 1 January of year Y is
// 1 + 365 (Y - 1950) + (leap years 1952..Y-1).
constexpr double kJan1_1957 = 2558.0;   // 7 years, 2 leap (1952, 1956)
constexpr double kJan1_1998 = 17533.0;  // 48 years, 12 leap
constexpr double kJan1_2000 = 18263.0;  // 50 years, 12 leap
constexpr double kJan1_2024 = 27029.0;  // 74 years, 18 leap
constexpr double kJan1_2056 = 38717.0;  // 2024 + 32 years, 8 leap (2024 .. 2052)

struct Expected {
  const char* name;
  const char* card;
  std::string classification;
  int satellite, sensor;
  double time;
  int type;
  double el_dec, az_ra, range, range_rate, el_rate, az_rate, range_accel;
  std::vector<double> pos;  // empty: zeros
  bool has_range;
  int track = 0, astat = 0, site_tag = 0;
  int equinox = 0;  // types 5 and 9
};

// clang-format off
//  column:                                 1         2         3         4         5         6         7         8
//                                 12345678901234567890123456789012345678901234567890123456789012345678901234567890
const std::vector<Expected> kCards = {
    {"type0_range_rate_blank_sign",
     "U1111134424061000000000                        0250000                    0",
     "U", 11111, 344, kJan1_2024 + 60, 0, 0, 0, 0, 2.5, 0, 0, 0, {}, false},
    {"type1_track_astat_site",
     "U2554421124061123456789451234 1234567                                    31 1042",
     "U", 25544, 211, kJan1_2024 + 60 + (12 * 3600 + 34 * 60 + 56.789) / 86400.0, 1,
     45.1234, 123.4567, 0, 0, 0, 0, 0, {}, false, 3, 1, 42},
    {"type2_alpha5_overpunch_J_exponent2",
     "SA000139998365000000000J23456 0005000 12345682                            2",
     "S", 100001, 399, kJan1_1998 + 364, 2, -12.3456, 0.5, 1234.568, 0, 0, 0, 0, {}, true},
    {"type3_brace_minus_zero_negative_range_rate",
     "U0000500157001235959999}01234 3599999 4200000 -0712345                    3",
     "U", 5, 1, kJan1_1957 + 86399.999 / 86400.0, 3, -0.1234, 359.9999, 42.0, -7.12345, 0, 0,
     0, {}, true},
    {"type4_rates_leap_day_366",
     "U4321093200366060000000890000 1800000 36000003+0012345-0123450123456-0123 4",
     "U", 43210, 932, kJan1_2000 + 365 + 0.25, 4, 89.0, 180.0, 36000.0, 0.12345, -1.2345,
     12.3456, -0.0123, {}, true},
    {"type5_overpunch_M_ra_equinox1_year56",
     "CZ999999956100000000001M51234 1230305                                     51",
     "C", 339999, 999, kJan1_2056 + 99 + 0.001 / 86400.0, 5, -45.1234,
     15.0 * (12.0 + 30.0 / 60.0 + 30.5 / 3600.0), 0, 0, 0, 0, 0, {}, false, 0, 0, 0, 1},
    {"type5_minus_zero_range_exponent9_blank_equinox",
     "U1234524124061000000000-51234 0000000 00000019                            5",
     "U", 12345, 241, kJan1_2024 + 60, 5, -5.1234, 0.0, 10000.0, 0, 0, 0, 0, {}, true, 0, 0, 0,
     2},
    {"type6_range_only",
     "U9999933424001000000000               99999990                            6",
     "U", 99999, 334, kJan1_2024, 6, 0, 0, 99.99999, 0, 0, 0, 0, {}, true},
    {"type8_position_signs",
     "U4000150024061120000000050000 0900000         +42164000-00001234 00000500 8",
     "U", 40001, 500, kJan1_2024 + 60.5, 8, 5.0, 90.0, 0, 0, 0, 0, 0, {42164.0, -1.234, 0.5},
     false},
    {"type9_position_equinox3",
     "U4000250124061120000000300000 0000000 15000003-07000000000000001+00000000 93",
     "U", 40002, 501, kJan1_2024 + 60.5, 9, 30.0, 0.0, 15000.0, 0, 0, 0, 0,
     {-7000.0, 0.001, 0.0}, true, 0, 0, 0, 3},
};
// clang-format on

class B3Read : public obs_test::StoreTest {};

TEST_F(B3Read, EveryTypeByHand) {
  for (const Expected& e : kCards) {
    SCOPED_TRACE(e.name);
    ObsRemoveAll();
    const std::string path = obs_test::write_file(std::string(e.name) + ".b3", e.card);
    ASSERT_EQ(ObsLoadFile(path.c_str()), 0) << obs_test::last_error();
    ASSERT_EQ(ObsGetCount(), 1);
    const Fields f = obs_test::fields(obs_test::obs_keys(OBS_ORDER_READ).at(0));
    ASSERT_EQ(f.status, 0) << f.error;
    EXPECT_EQ(f.classification, e.classification);
    EXPECT_EQ(f.type, std::string(1, static_cast<char>('0' + e.type)));
    EXPECT_EQ(ObsTypeCToI(f.type[0]), e.type);
    EXPECT_EQ(f.satellite, e.satellite);
    EXPECT_EQ(f.sensor, e.sensor);
    EXPECT_NEAR(f.time, e.time, 1e-10);  // 9 microseconds
    EXPECT_NEAR(f.el_dec, e.el_dec, 1e-12);
    EXPECT_NEAR(f.az_ra, e.az_ra, 1e-11);
    EXPECT_NEAR(f.range, e.range, 1e-9 * (1.0 + e.range));
    const bool equinox_type = e.type == 5 || e.type == 9;
    if (equinox_type) {
      EXPECT_EQ(f.range_rate, e.equinox);  // the equinox code
    } else {
      EXPECT_NEAR(f.range_rate, e.range_rate, 1e-12);
    }
    EXPECT_NEAR(f.el_rate, e.el_rate, 1e-12);
    EXPECT_NEAR(f.az_rate, e.az_rate, 1e-12);
    EXPECT_NEAR(f.range_accel, e.range_accel, 1e-12);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(f.pos[i], e.pos.empty() ? 0.0 : e.pos[i], 1e-9) << i;
      EXPECT_EQ(f.vel[i], 0.0);
    }
    EXPECT_EQ(f.track, e.track);
    EXPECT_EQ(f.astat, e.astat);
    EXPECT_EQ(f.site_tag, e.site_tag);
    EXPECT_EQ(f.spadoc_tag, 0);

    // The extended array repeats the record at its documented positions.
    EXPECT_EQ(f.ext[0], e.satellite);
    EXPECT_EQ(f.ext[1], e.sensor);
    EXPECT_EQ(f.ext[2], f.time);
    EXPECT_EQ(f.ext[3], f.el_dec);
    EXPECT_EQ(f.ext[4], f.az_ra);
    EXPECT_EQ(f.ext[5], f.range);
    EXPECT_EQ(f.ext[6], equinox_type ? 0.0 : f.range_rate);
    EXPECT_EQ(f.ext[10], e.type);
    EXPECT_EQ(f.ext[15], equinox_type ? e.equinox : 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.ext[16 + i], f.pos[i]);
    EXPECT_EQ(f.ext[22], e.has_range ? 1.0 : 0.0);
    EXPECT_EQ(f.ext[23], 1.0);  // line number
    for (int i = 24; i < OBS_EXT_ARRAY_SIZE; ++i) ASSERT_EQ(f.ext[i], 0.0) << i;
  }
}

// Two-digit years: 57-99 are 19YY, 00-56 are 20YY; the day count of 1 January checked
// against ERFA's calendar.
TEST_F(B3Read, YearPivotAgainstErfa) {
  const struct {
    const char* yy;
    int year;
  } kYears[] = {{"57", 1957}, {"99", 1999}, {"00", 2000}, {"49", 2049}, {"56", 2056}};
  std::vector<std::string> cards;
  for (const auto& y : kYears)
    cards.push_back(std::string("U00001001") + y.yy + "001000000000" +
                    "                                                   6");
  // The type-6 cards above need a range: give them one at columns 39-45.
  for (auto& c : cards) c.replace(38, 7, "0100000");
  ASSERT_EQ(ObsLoadFile(obs_test::write_file("years.b3", obs_test::lines(cards)).c_str()), 0)
      << obs_test::last_error();
  const std::vector<int64_t> keys = obs_test::obs_keys(OBS_ORDER_READ);
  ASSERT_EQ(keys.size(), std::size(kYears));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Fields f = obs_test::fields(keys[i]);
    EXPECT_EQ(f.time, obs_test::erfa_ds50(kYears[i].year, 1)) << kYears[i].yy;
    EXPECT_NEAR(f.range, 1.0, 1e-15);
  }
}

// Line endings, trailing blanks, short lines whose missing columns are blank fields, blank
// lines and a last line without an end of line are all accepted; line numbers count every
// line of the file.
TEST_F(B3Read, ToleratedLineForms) {
  const std::string t1 =
      "U2554421124061123456789451234 1234567                                     1";
  const std::string t6 =
      "U9999933424001000000000               9999999";  // ends at column 45 ...
  const std::string t6_full = t6 + "                             6";  // ... type at 75
  const std::string text = t1 + "   \r\n" + "\r\n" + "      \t \n" + t6_full + "\r\n\n" + t1;
  ASSERT_EQ(ObsLoadFile(obs_test::write_file("forms.b3", text).c_str()), 0)
      << obs_test::last_error();
  const std::vector<int64_t> keys = obs_test::obs_keys(OBS_ORDER_READ);
  ASSERT_EQ(keys.size(), 3u);
  const int lines[] = {1, 4, 6};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(obs_test::fields(keys[i]).ext[23], lines[i]);
  const Fields f6 = obs_test::fields(keys[1]);
  EXPECT_EQ(f6.type, "6");
  EXPECT_NEAR(f6.range, 99.99999, 1e-12);  // blank exponent reads as 0
  EXPECT_EQ(f6.track, 0);
  EXPECT_EQ(f6.astat, 0);
  EXPECT_EQ(f6.site_tag, 0);
  EXPECT_EQ(obs_test::fields(keys[2]).az_ra, obs_test::fields(keys[0]).az_ra);
}

// A CR alone ends a line as LF and CR LF do, in any mix; line numbers count it.
TEST_F(B3Read, CrAloneEndsALine) {
  const std::string t1 =
      "U2554421124061123456789451234 1234567                                     1";
  const std::string t6 =
      "U9999933424001000000000               9999999                             6";
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> lines;  // of the cards, in read order
  } cases[] = {
      {"CR", t1 + "\r" + t6 + "\r\r" + t1 + "\r", {1, 2, 4}},
      {"mixed", t1 + "\r" + t6 + "\r\r\n" + t1 + "\n\r" + t1, {1, 2, 4, 6}},
  };
  for (const Case& c : cases) {
    ObsRemoveAll();
    ASSERT_EQ(ObsLoadFile(obs_test::write_file("cr.b3", c.text).c_str()), 0)
        << c.name << ": " << obs_test::last_error();
    std::vector<double> lines, sensors;
    for (int64_t key : obs_test::obs_keys(OBS_ORDER_READ)) {
      const Fields f = obs_test::fields(key);
      lines.push_back(f.ext[23]);
      sensors.push_back(f.sensor);
    }
    ASSERT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(sensors[1], 334) << c.name;  // the type 6 card whole
  }
  // A bad card (type 7) after CR-ended lines is named by its own line number.
  const std::string bad = t1.substr(0, 74) + "7";
  EXPECT_NE(ObsLoadFile(obs_test::write_file("cr_bad.b3", t1 + "\r\r" + bad + "\r").c_str()), 0);
  EXPECT_NE(obs_test::last_error().find("line 3:"), std::string::npos) << obs_test::last_error();
}

TEST_F(B3Read, EmptyFileLoadsNothing) {
  EXPECT_EQ(ObsLoadFile(obs_test::write_file("empty.b3", "").c_str()), 0);
  EXPECT_EQ(ObsLoadFile(obs_test::write_file("blank.b3", "\n  \r\n\n").c_str()), 0);
  EXPECT_EQ(ObsGetCount(), 0);
}

TEST(ObsTypeCToI, DigitsAndOthers) {
  for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(ObsTypeCToI(c), c - '0') << c;
  for (char c : {'X', 'a', ' ', '\0', '-', '\x80'}) {
    DllSetLastErrMsg("");
    EXPECT_EQ(ObsTypeCToI(c), -1) << static_cast<int>(c);
    EXPECT_NE(obs_test::last_error().find("not an observation type"), std::string::npos);
  }
}

}  // namespace
