// Calendar split and composition of day counts (UTCToTimeComps2, TimeComps2ToUTC,
// UTCToYrDays, YrDaysToUTC), checked against ERFA's eraCal2jd / eraJd2cal and against
// calendar facts written out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "saalengine/timefunc.h"
#include "oracle.h"

namespace {
using timetest::erfa_ds50;
using timetest::kSecPerDay;
using timetest::Ymdhms;

// One microsecond in days: the composition error allowed (a present-day count is spaced
// 0.3 microseconds apart).
constexpr double kMicroDay = 1.0e-6 / kSecPerDay;

// Calls UTCToTimeComps2 and writes its result into a zeroed Ymdhms, so each test can compare the
// fields one by one.
Ymdhms split(double ds50) {
  Ymdhms c{};
  UTCToTimeComps2(ds50, &c.y, &c.mo, &c.d, &c.h, &c.mi, &c.s);
  return c;
}

TEST(CalendarKnownInstants, Origin1950AndJulianDate) {
  // The count is 1.0, not 0.0, at 1950 January 1 00:00, and day 1.0 of 1950 must give the same
  // count.
  EXPECT_EQ(TimeComps2ToUTC(1950, 1, 1, 0, 0, 0.0), 1.0);
  EXPECT_EQ(YrDaysToUTC(1950, 1.0), 1.0);
  const Ymdhms c = split(1.0);
  EXPECT_EQ(c.y, 1950);
  EXPECT_EQ(c.mo, 1);
  EXPECT_EQ(c.d, 1);
  EXPECT_EQ(c.h, 0);
  EXPECT_EQ(c.mi, 0);
  EXPECT_EQ(c.s, 0.0);
  // ds50 0.0 is 1949 December 31 (1950 January 0.0).
  const Ymdhms z = split(0.0);
  EXPECT_EQ(z.y, 1949);
  EXPECT_EQ(z.mo, 12);
  EXPECT_EQ(z.d, 31);
  // A count a hair below 0.0 reads as 1949 December 31 00:00, the nearest reading there is.
  int year = 0;
  double doy = 0.0;
  // A doy of 365.0 is the start of 1949's day 365. Day 1 starts at 1.0, and 1949 is not a leap
  // year, so day 365 is December 31.
  UTCToYrDays(-1.0e-20, &year, &doy);
  EXPECT_EQ(year, 1949);
  EXPECT_NEAR(doy, 365.0, 1e-15);
  const Ymdhms tiny = split(-1.0e-20);
  EXPECT_EQ(tiny.d, 31);
  EXPECT_EQ(tiny.h, 0);

  // JD = ds50 + 2433281.5 through ERFA's two-part JD of a calendar date.
  struct Case {
    int y, mo, d, h, mi;
    double s;
  } cases[] = {{2000, 1, 1, 12, 0, 0.0}, {1957, 10, 4, 19, 28, 34.0},
               {2024, 2, 29, 6, 0, 0.0}, {1900, 3, 1, 0, 0, 0.0},
               {1858, 11, 17, 0, 0, 0.0}, {2100, 12, 31, 23, 59, 59.5}};
  for (const Case& k : cases) {
    double jd1 = 0.0, jd2 = 0.0;
    // The "TAI" scale keeps eraDtf2d from applying any leap-second treatment, which ERFA does only
    // for "UTC", so every day here is 86400 s.
    ASSERT_EQ(eraDtf2d("TAI", k.y, k.mo, k.d, k.h, k.mi, k.s, &jd1, &jd2), 0);
    const double ds50 = TimeComps2ToUTC(k.y, k.mo, k.d, k.h, k.mi, k.s);
    // The large JD part has kDs50Jd subtracted before the fraction is added, which keeps
    // precision. For 2000 January 1 12:00, jd1 = 2451544.5 and jd2 = 0.5, giving ds50 18263.5.
    EXPECT_NEAR(ds50, (jd1 - timetest::kDs50Jd) + jd2, kMicroDay) << k.y << "-" << k.mo;
  }
}

// Components given to TimeComps2ToUTC and the in-range calendar reading they stand for.
struct NormCase {
  const char* what;
  Ymdhms in;
  Ymdhms want;
};

class CalendarNormalise : public ::testing::TestWithParam<NormCase> {};

// Two checks: an out-of-range input must compose to the same instant ERFA gives for the normalised
// date, and splitting that count must return only in-range fields.
TEST_P(CalendarNormalise, ComposesLikeACalendarAndSplitsInRange) {
  const NormCase& k = GetParam();
  const double ds50 = TimeComps2ToUTC(k.in.y, k.in.mo, k.in.d, k.in.h, k.in.mi, k.in.s);
  EXPECT_NEAR(ds50, erfa_ds50(k.want), kMicroDay);
  const Ymdhms got = split(ds50);
  EXPECT_EQ(got.y, k.want.y);
  EXPECT_EQ(got.mo, k.want.mo);
  EXPECT_EQ(got.d, k.want.d);
  EXPECT_EQ(got.h, k.want.h);
  EXPECT_EQ(got.mi, k.want.mi);
  // Seconds are compared within a microsecond because fractions such as 59.75 come back through a
  // day count.
  EXPECT_NEAR(got.s, k.want.s, 1.0e-6);
}

// Worked carries: month 13 of 2023 becomes January 2024, and month -12 of 2024 becomes December
// 2022 because month 0 is already the previous December. 29 February turns into 1 March in 1900,
// 2100 and 2023 but stays in 1600. Second 60 carries into the next minute rather than being read
// as a leap second.
INSTANTIATE_TEST_SUITE_P(
    Edges, CalendarNormalise,
    ::testing::Values(
        NormCase{"in range", {2024, 2, 29, 12, 0, 0.0}, {2024, 2, 29, 12, 0, 0.0}},
        NormCase{"month 13", {2023, 13, 1, 0, 0, 0.0}, {2024, 1, 1, 0, 0, 0.0}},
        NormCase{"month 25", {2024, 25, 10, 0, 0, 0.0}, {2026, 1, 10, 0, 0, 0.0}},
        NormCase{"month 0", {2024, 0, 15, 0, 0, 0.0}, {2023, 12, 15, 0, 0, 0.0}},
        NormCase{"month -11", {2024, -11, 1, 0, 0, 0.0}, {2023, 1, 1, 0, 0, 0.0}},
        NormCase{"month -12", {2024, -12, 1, 0, 0, 0.0}, {2022, 12, 1, 0, 0, 0.0}},
        NormCase{"day 0 of March, leap 2024", {2024, 3, 0, 0, 0, 0.0}, {2024, 2, 29, 0, 0, 0.0}},
        NormCase{"day 0 of March, 2023", {2023, 3, 0, 0, 0, 0.0}, {2023, 2, 28, 0, 0, 0.0}},
        NormCase{"day 0 of March, 1900 not leap", {1900, 3, 0, 0, 0, 0.0},
                 {1900, 2, 28, 0, 0, 0.0}},
        NormCase{"day 0 of March, 2000 leap", {2000, 3, 0, 0, 0, 0.0}, {2000, 2, 29, 0, 0, 0.0}},
        NormCase{"29 February 1900", {1900, 2, 29, 0, 0, 0.0}, {1900, 3, 1, 0, 0, 0.0}},
        NormCase{"29 February 2100", {2100, 2, 29, 0, 0, 0.0}, {2100, 3, 1, 0, 0, 0.0}},
        NormCase{"29 February 1600", {1600, 2, 29, 0, 0, 0.0}, {1600, 2, 29, 0, 0, 0.0}},
        NormCase{"29 February 2023", {2023, 2, 29, 0, 0, 0.0}, {2023, 3, 1, 0, 0, 0.0}},
        NormCase{"day 0 of January", {2024, 1, 0, 6, 0, 0.0}, {2023, 12, 31, 6, 0, 0.0}},
        NormCase{"day -30 of January", {2024, 1, -30, 0, 0, 0.0}, {2023, 12, 1, 0, 0, 0.0}},
        NormCase{"day 397 of January 2024", {2024, 1, 397, 0, 0, 0.0}, {2025, 1, 31, 0, 0, 0.0}},
        NormCase{"second 60", {2023, 12, 31, 23, 59, 60.0}, {2024, 1, 1, 0, 0, 0.0}},
        NormCase{"second 75.5", {2023, 12, 31, 23, 59, 75.5}, {2024, 1, 1, 0, 0, 15.5}},
        NormCase{"hour 25", {2024, 1, 1, 25, 0, 0.0}, {2024, 1, 2, 1, 0, 0.0}},
        NormCase{"hour 48 in February", {2024, 2, 28, 48, 0, 0.0}, {2024, 3, 1, 0, 0, 0.0}},
        NormCase{"minute 61", {2024, 1, 1, 0, 61, 0.0}, {2024, 1, 1, 1, 1, 0.0}},
        NormCase{"minute 1440", {1999, 12, 31, 0, 1440, 0.0}, {2000, 1, 1, 0, 0, 0.0}},
        NormCase{"second -1", {2024, 1, 1, 0, 0, -1.0}, {2023, 12, 31, 23, 59, 59.0}},
        NormCase{"second -0.25", {2024, 1, 1, 0, 0, -0.25}, {2023, 12, 31, 23, 59, 59.75}},
        NormCase{"hour -1", {2024, 1, 1, -1, 0, 0.0}, {2023, 12, 31, 23, 0, 0.0}},
        NormCase{"minute -1", {2024, 1, 1, 0, -1, 30.0}, {2023, 12, 31, 23, 59, 30.0}},
        NormCase{"second 86400", {2024, 2, 28, 0, 0, 86400.0}, {2024, 2, 29, 0, 0, 0.0}},
        NormCase{"last millisecond 2023", {2023, 12, 31, 23, 59, 59.9995},
                 {2023, 12, 31, 23, 59, 59.9995}},
        NormCase{"before 1950", {1901, 7, 4, 12, 30, 15.25}, {1901, 7, 4, 12, 30, 15.25}}),
    [](const ::testing::TestParamInfo<NormCase>& info) {
      // gtest parameter names may hold only letters, digits and underscores, and they must be
      // unique. For example, "day 0 of March, leap 2024" becomes "day_0_of_March__leap_2024".
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Components with whole and millisecond seconds come back exactly as composed.
TEST(CalendarRoundTrip, ComposedComponentsComeBackExactly) {
  // The seconds fractions are chosen so that the split must return the same double the caller
  // wrote, for example 56.789.
  const Ymdhms cases[] = {{2024, 1, 1, 1, 0, 0.0},     {2024, 1, 1, 12, 0, 0.0},
                          {2023, 12, 31, 23, 59, 59.0}, {1999, 12, 31, 23, 59, 59.999},
                          {2030, 6, 15, 12, 34, 56.789}, {1950, 1, 1, 0, 0, 0.1},
                          {1960, 2, 29, 8, 0, 0.001},   {2049, 12, 31, 0, 0, 30.5}};
  for (const Ymdhms& c : cases) {
    const Ymdhms got = split(TimeComps2ToUTC(c.y, c.mo, c.d, c.h, c.mi, c.s));
    EXPECT_EQ(got.y, c.y);
    EXPECT_EQ(got.mo, c.mo);
    EXPECT_EQ(got.d, c.d);
    EXPECT_EQ(got.h, c.h);
    EXPECT_EQ(got.mi, c.mi);
    // Exact equality on the seconds, not a tolerance.
    EXPECT_EQ(got.s, c.s) << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi;
  }
}

// Random counts from 1895 to 2114: the split agrees with eraJd2cal, every component is in
// range and composing it again gives the count back.
TEST(CalendarRoundTrip, SweepAgreesWithErfaJd2cal) {
  // A fixed seed makes the sweep, and any failing count it prints, repeatable.
  std::mt19937_64 rng(19500101);
  std::uniform_real_distribution<double> dist(-20000.0, 60000.0);
  double worst_ds50 = 0.0, worst_fd = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double ds50 = dist(rng);
    int iy = 0, im = 0, id = 0;
    double fd = 0.0;
    // ERFA takes the JD in two parts, so kDs50Jd plus ds50 is passed without first forming the
    // large sum.
    ASSERT_EQ(eraJd2cal(timetest::kDs50Jd, ds50, &iy, &im, &id, &fd), 0);
    const Ymdhms c = split(ds50);
    ASSERT_EQ(c.y, iy) << ds50;
    ASSERT_EQ(c.mo, im) << ds50;
    ASSERT_EQ(c.d, id) << ds50;
    ASSERT_TRUE(c.h >= 0 && c.h <= 23 && c.mi >= 0 && c.mi <= 59) << ds50;
    ASSERT_TRUE(c.s >= 0.0 && c.s < 60.0) << ds50;
    // The split's seconds of day are compared with ERFA's fraction of day scaled to seconds.
    const double sod = c.h * 3600.0 + c.mi * 60.0 + c.s;
    worst_fd = std::max(worst_fd, std::fabs(sod - fd * kSecPerDay));
    // The split is composed again, and the largest drift from the original count is kept.
    const double back = TimeComps2ToUTC(c.y, c.mo, c.d, c.h, c.mi, c.s);
    worst_ds50 = std::max(worst_ds50, std::fabs(back - ds50));
  }
  EXPECT_LT(worst_fd, 1.0e-6);           // seconds of day against ERFA's day fraction
  EXPECT_LT(worst_ds50, kMicroDay);       // compose(split(x)) - x, days
  // The worst values are written into the test report as properties, formatted by timetest::sci.
  RecordProperty("worst_seconds_vs_erfa", timetest::sci(worst_fd));
  RecordProperty("worst_roundtrip_days", timetest::sci(worst_ds50));
}

// Day of year runs from 1.0 at January 1 00:00. So 2024 February 29 12:00 is 31 + 28 + 1 days in,
// plus half a day: 60.5.
TEST(CalendarYearDays, DayOfYearAgreesWithErfa) {
  struct Case {
    Ymdhms at;
    int year;
    double doy;
  } cases[] = {{{2024, 1, 1, 0, 0, 0.0}, 2024, 1.0},     {{2024, 2, 29, 12, 0, 0.0}, 2024, 60.5},
               {{2024, 12, 31, 0, 0, 0.0}, 2024, 366.0}, {{2023, 12, 31, 18, 0, 0.0}, 2023, 365.75},
               {{1900, 12, 31, 6, 0, 0.0}, 1900, 365.25}, {{2000, 12, 31, 0, 0, 0.0}, 2000, 366.0},
               {{1950, 1, 1, 0, 0, 0.0}, 1950, 1.0},     {{1949, 12, 31, 12, 0, 0.0}, 1949, 365.5}};
  for (const Case& k : cases) {
    const double ds50 = erfa_ds50(k.at);
    int year = 0;
    double doy = 0.0;
    UTCToYrDays(ds50, &year, &doy);
    EXPECT_EQ(year, k.year);
    EXPECT_NEAR(doy, k.doy, 1.0e-9) << k.year;
    // Cross-check: ERFA's whole day of year plus the count's fractional part. This works because
    // whole counts fall on midnight.
    EXPECT_NEAR(doy, timetest::erfa_doy(k.at.y, k.at.mo, k.at.d) + (ds50 - std::floor(ds50)),
                1.0e-9);
    EXPECT_NEAR(YrDaysToUTC(k.year, k.doy), ds50, 1.0e-9);
  }
  // Day-of-year counts past the year's end run on into the next year.
  EXPECT_NEAR(YrDaysToUTC(2023, 366.0), erfa_ds50(2024, 1, 1), 1.0e-12);
  // Day 0 of 2024 is 2023 December 31, so day 0.5 is noon of that day.
  EXPECT_NEAR(YrDaysToUTC(2024, 0.5), erfa_ds50(2023, 12, 31, 12), 1.0e-12);
  // Years far outside ERFA's range do not fail: 400 Gregorian years are 146097 days.
  EXPECT_NEAR(YrDaysToUTC(-8000, 1.0) - YrDaysToUTC(-7600, 1.0), -146097.0, 0.0);
}

// Non-finite and absurd inputs give the documented results and never trap.
TEST(CalendarBadInput, NonFiniteAndAbsurdCounts) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {std::nan(""), inf, -inf, 1.0e300, -1.0e300, 1.0e12, -1.0e12}) {
    // Every output is pre-set to 7, so a call that leaves a field untouched fails the zero and NaN
    // checks.
    Ymdhms c{7, 7, 7, 7, 7, 7.0};
    UTCToTimeComps2(bad, &c.y, &c.mo, &c.d, &c.h, &c.mi, &c.s);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.mo, 0);
    EXPECT_EQ(c.d, 0);
    EXPECT_EQ(c.h, 0);
    EXPECT_EQ(c.mi, 0);
    EXPECT_TRUE(std::isnan(c.s)) << bad;
    int year = 7;
    double doy = 7.0;
    UTCToYrDays(bad, &year, &doy);
    EXPECT_EQ(year, 0);
    EXPECT_TRUE(std::isnan(doy));
  }
  // The largest counts that still split keep a consistent calendar: 400 years later.
  const Ymdhms far = split(1.0e10);
  const Ymdhms far400 = split(1.0e10 + 146097.0);
  EXPECT_EQ(far400.y - far.y, 400);
  EXPECT_EQ(far400.mo, far.mo);
  EXPECT_EQ(far400.d, far.d);

  EXPECT_TRUE(std::isnan(TimeComps2ToUTC(2024, 1, 1, 0, 0, std::nan(""))));
  // An infinite seconds value passes through with its sign.
  EXPECT_EQ(TimeComps2ToUTC(2024, 1, 1, 0, 0, inf), inf);
  EXPECT_EQ(TimeComps2ToUTC(2024, 1, 1, 0, 0, -inf), -inf);
  EXPECT_TRUE(std::isfinite(TimeComps2ToUTC(2024, 1, 1, 0, 0, 1.0e300)));
  // Components at the int limits must still give a finite count rather than overflow into a
  // non-finite one.
  EXPECT_TRUE(std::isfinite(TimeComps2ToUTC(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0.0)));
  EXPECT_TRUE(std::isfinite(TimeComps2ToUTC(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, -1e15)));
  EXPECT_TRUE(std::isnan(YrDaysToUTC(2024, std::nan(""))));
  EXPECT_TRUE(std::isfinite(YrDaysToUTC(INT_MIN, 1.0)));
}

}  // namespace
