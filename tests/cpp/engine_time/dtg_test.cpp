// DTG texts: writing the four fixed-width forms (checked against ERFA's eraD2dtf rounding
// and against texts written out by hand) and reading them back with DTGToUTC.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "saalengine/timefunc.h"
#include "oracle.h"

namespace {
using timetest::erfa_ds50;
using timetest::kSecPerDay;
using timetest::Ymdhms;

using Writer = void (*)(double, char*);

// The buffer is pre-filled with 'x' and the writer must end its text inside the 513 bytes. A
// failed write is expected to leave an empty string.
std::string write(Writer w, double ds50) {
  char buf[513];
  std::memset(buf, 'x', sizeof buf);
  w(ds50, buf);
  return buf;
}

// Three-letter month names for the DTG19 expectation, indexed by month minus 1.
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The texts expected for a count: calendar fields from eraD2dtf rounded to milliseconds,
// day of year from eraCal2jd.
struct Expected {
  std::string dtg20, dtg19, dtg15;
};

Expected expected_texts(double ds50) {
  int ms = 0;
  const Ymdhms c = timetest::erfa_rounded(ds50, 3, &ms);
  const int doy = timetest::erfa_doy(c.y, c.mo, c.d);
  // Only whole seconds are taken from c.s; the milliseconds come from ms.
  const int s = static_cast<int>(c.s);
  char b20[64], b19[64], b15[64];
  std::snprintf(b20, sizeof b20, "%04d/%03d %02d%02d %02d.%03d", c.y, doy, c.h, c.mi, s, ms);
  std::snprintf(b19, sizeof b19, "%04d%s%02d%02d%02d%02d.%03d", c.y, kMonthNames[c.mo - 1], c.d,
                c.h, c.mi, s, ms);
  // DTG15 keeps only the last two digits of the year.
  std::snprintf(b15, sizeof b15, "%02d%03d%02d%02d%02d.%03d", c.y % 100, doy, c.h, c.mi, s, ms);
  return {b20, b19, b15};
}

TEST(DtgWrite, KnownInstantInAllForms) {
  const double ds50 = erfa_ds50(1956, 1, 1, 12, 0, 0.0);
  EXPECT_EQ(write(UTCToDTG19, ds50), "1956Jan01120000.000");
  EXPECT_EQ(write(UTCToDTG20, ds50), "1956/001 1200 00.000");
  // DTG17 is the day of year with an 8-decimal day fraction, so noon is .50000000.
  EXPECT_EQ(write(UTCToDTG17, ds50), "1956/001.50000000");
  EXPECT_EQ(write(UTCToDTG15, ds50), "");  // "56..." would read back as 2056

  const double leap_day = erfa_ds50(2024, 2, 29, 6, 30, 15.25);
  EXPECT_EQ(write(UTCToDTG19, leap_day), "2024Feb29063015.250");
  EXPECT_EQ(write(UTCToDTG20, leap_day), "2024/060 0630 15.250");
  // 06:30:15.25 is 23415.25 s = 0.27100983796... day.
  EXPECT_EQ(write(UTCToDTG17, leap_day), "2024/060.27100984");
  EXPECT_EQ(write(UTCToDTG15, leap_day), "24060063015.250");
}

TEST(DtgWrite, MonthNames) {
  for (int m = 1; m <= 12; ++m) {
    char want[32];
    std::snprintf(want, sizeof want, "2001%s15000000.000", kMonthNames[m - 1]);
    // Each month is written on the 15th at midnight.
    EXPECT_EQ(write(UTCToDTG19, erfa_ds50(2001, m, 15)), want);
  }
}

// Rounding happens once, before the split: no text shows second 60 or day fraction 1.
TEST(DtgWrite, RoundsBeforeSplitting) {
  // The last case shows the forms rounding independently. 59.99951 s rounds to 60.000 ms, carrying
  // to February 29, but it is only about 5.7e-9 day before midnight, which rounds to 059.99999999
  // in DTG17. With 59.9996 (4.6e-9 day) DTG17 also rolls over.
  struct Case {
    Ymdhms at;
    const char *dtg20, *dtg19, *dtg17, *dtg15;
  } cases[] = {
      {{2023, 12, 31, 23, 59, 59.9996}, "2024/001 0000 00.000", "2024Jan01000000.000",
       "2024/001.00000000", "24001000000.000"},
      {{2023, 12, 31, 23, 59, 59.9994}, "2023/365 2359 59.999", "2023Dec31235959.999",
       "2023/365.99999999", "23365235959.999"},
      {{2023, 12, 31, 23, 59, 59.9990}, "2023/365 2359 59.999", "2023Dec31235959.999",
       "2023/365.99999999", "23365235959.999"},
      {{2024, 2, 28, 23, 59, 59.9997}, "2024/060 0000 00.000", "2024Feb29000000.000",
       "2024/060.00000000", "24060000000.000"},
      {{1999, 12, 31, 12, 0, 0.0004}, "1999/365 1200 00.000", "1999Dec31120000.000",
       "1999/365.50000000", "99365120000.000"},
      {{2000, 2, 28, 23, 59, 59.99951}, "2000/060 0000 00.000", "2000Feb29000000.000",
       "2000/059.99999999", "00060000000.000"},
  };
  for (const Case& k : cases) {
    const double ds50 = erfa_ds50(k.at);
    EXPECT_EQ(write(UTCToDTG20, ds50), k.dtg20);
    EXPECT_EQ(write(UTCToDTG19, ds50), k.dtg19);
    EXPECT_EQ(write(UTCToDTG17, ds50), k.dtg17);
    EXPECT_EQ(write(UTCToDTG15, ds50), k.dtg15);
    const Expected e = expected_texts(ds50);
    // The same count is also checked against the ERFA-built expectation, which ties the
    // hand-written texts to ERFA's rounding.
    EXPECT_EQ(write(UTCToDTG20, ds50), e.dtg20);
  }
}

// Random instants 1957-2056: the millisecond texts agree with eraD2dtf and every form reads
// back to within its resolution.
TEST(DtgWrite, SweepAgreesWithErfaAndReadsBack) {
  std::mt19937_64 rng(20240229);
  // Drawn only from 1957-2056, so every sample has a DTG15 text.
  const double lo = erfa_ds50(1957, 1, 1), hi = erfa_ds50(2057, 1, 1);
  std::uniform_real_distribution<double> dist(lo, hi);
  double worst_ms = 0.0, worst_17 = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double ds50 = dist(rng);
    const Expected e = expected_texts(ds50);
    const std::string t20 = write(UTCToDTG20, ds50), t19 = write(UTCToDTG19, ds50),
                      t15 = write(UTCToDTG15, ds50), t17 = write(UTCToDTG17, ds50);
    ASSERT_EQ(t20, e.dtg20) << ds50;
    ASSERT_EQ(t19, e.dtg19) << ds50;
    ASSERT_EQ(t15, e.dtg15) << ds50;
    // DTG17 has no ERFA-built expectation; it is checked only for length here and for accuracy by
    // reading it back below.
    ASSERT_EQ(t17.size(), 17u);
    for (const std::string& t : {t20, t19, t15})
      worst_ms = std::max(worst_ms, std::fabs(DTGToUTC(t.c_str()) - ds50) * kSecPerDay * 1e3);
    worst_17 = std::max(worst_17, std::fabs(DTGToUTC(t17.c_str()) - ds50));
  }
  EXPECT_LE(worst_ms, 0.5 + 1e-3);     // half a millisecond, plus the count's own spacing
  EXPECT_LE(worst_17, 0.5e-8 + 1e-11);  // half of 1e-8 day
  RecordProperty("worst_ms", timetest::sci(worst_ms));
  RecordProperty("worst_dtg17_days", timetest::sci(worst_17));
}

// Years 0 through 9999 get a text, as the two boundary writes at the end show. NaN, infinities,
// 1.0e300 and years 10000 and -1 give an empty text and an error.
TEST(DtgWrite, NoTextForCountsWithoutADate) {
  const double inf = std::numeric_limits<double>::infinity();
  for (Writer w : {UTCToDTG15, UTCToDTG17, UTCToDTG19, UTCToDTG20}) {
    for (double bad : {std::nan(""), inf, -inf, 1.0e300, erfa_ds50(10000, 1, 1),
                       erfa_ds50(-1, 12, 31)}) {
      EXPECT_EQ(write(w, bad), "");
      // The error is read after each call, so each failure must set its own message.
      EXPECT_NE(timetest::last_error().find("has no date text"), std::string::npos);
    }
  }
  EXPECT_EQ(write(UTCToDTG20, erfa_ds50(9999, 12, 31, 23, 59, 59.999)), "9999/365 2359 59.999");
  EXPECT_EQ(write(UTCToDTG20, erfa_ds50(0, 1, 1)), "0000/001 0000 00.000");
}

// The two-digit year holds 1957-2056, the years DTGToUTC reads it as: a year of another
// century has no DTG15 text (it would read back 100 years off). The year is the one after
// rounding to the millisecond.
TEST(DtgWrite, TwoDigitYearOnlyForTheYearsItReadsBackAs) {
  const struct {
    Ymdhms at;
    const char* dtg15;  // "" for no text
  } cases[] = {
      {{1953, 6, 1, 0, 0, 0.0}, ""},
      {{1956, 12, 31, 23, 59, 59.999}, ""},
      {{1956, 12, 31, 23, 59, 59.9996}, "57001000000.000"},
      {{1957, 1, 1, 0, 0, 0.0}, "57001000000.000"},
      {{2056, 12, 31, 23, 59, 59.999}, "56366235959.999"},
      {{2056, 12, 31, 23, 59, 59.9996}, ""},
      {{2057, 1, 1, 0, 0, 0.0}, ""},
      {{1900, 3, 1, 12, 0, 0.0}, ""},
      {{2124, 7, 8, 9, 10, 11.125}, ""},
  };
  // Example of rounding at the edges: 1956-12-31 23:59:59.9996 rounds into 1957 and gains a DTG15
  // text, while the same time at the end of 2056 rounds into 2057 and loses it.
  for (const auto& k : cases) {
    const double ds50 = erfa_ds50(k.at);
    const std::string text = write(UTCToDTG15, ds50);
    EXPECT_EQ(text, k.dtg15) << ds50;
    if (text.empty()) {
      EXPECT_NE(timetest::last_error().find("outside years 1957-2056"), std::string::npos)
          << timetest::last_error();
    } else {
      // The allowed error is half a millisecond in days, plus a small margin.
      EXPECT_NEAR(DTGToUTC(text.c_str()), ds50, 0.5e-3 / kSecPerDay + 1e-11) << text;
    }
    // The four-digit forms hold every one of these years.
    EXPECT_NEAR(DTGToUTC(write(UTCToDTG20, ds50).c_str()), ds50, 0.5e-3 / kSecPerDay + 1e-11);
  }
}

// Texts, and the calendar instant each stands for.
struct ReadCase {
  const char* text;
  Ymdhms at;
  double day_frac;  // added to `at` (day-of-year fractions)
};

class DtgRead : public ::testing::TestWithParam<ReadCase> {};

// The tolerance works out to 1e-6 s / 86400, that is one microsecond in days.
TEST_P(DtgRead, ReadsTheInstant) {
  const ReadCase& k = GetParam();
  const double want = erfa_ds50(k.at) + k.day_frac;
  EXPECT_NEAR(DTGToUTC(k.text), want, 1.0e-9 / kSecPerDay * 1e3) << "'" << k.text << "'";
}

// Readers accept upper-case months, surrounding whitespace and newlines, seconds without a
// fraction, and a bare day of year. Two-digit years 57 and 56 read as 1957 and 2056. Second 60 at
// 2016/366 2359 reads as 0.5 s into 2017.
INSTANTIATE_TEST_SUITE_P(
    Forms, DtgRead,
    ::testing::Values(
        ReadCase{"2024/060 1230 45.123", {2024, 2, 29, 12, 30, 45.123}, 0.0},
        ReadCase{"2024/060 1230 45", {2024, 2, 29, 12, 30, 45.0}, 0.0},
        ReadCase{"2024Feb29123045.123", {2024, 2, 29, 12, 30, 45.123}, 0.0},
        ReadCase{"  2024FEB29123045.123\t ", {2024, 2, 29, 12, 30, 45.123}, 0.0},
        ReadCase{"1956Jan01120000.000", {1956, 1, 1, 12, 0, 0.0}, 0.0},
        ReadCase{"1999Dec31235959.999", {1999, 12, 31, 23, 59, 59.999}, 0.0},
        ReadCase{"2024/060.52135417", {2024, 2, 29, 0, 0, 0.0}, 0.52135417},
        ReadCase{"2024/366.99999999", {2024, 12, 31, 0, 0, 0.0}, 0.99999999},
        ReadCase{"1900/059", {1900, 2, 28, 0, 0, 0.0}, 0.0},
        ReadCase{"24060123045.123", {2024, 2, 29, 12, 30, 45.123}, 0.0},
        ReadCase{"57001000000.000", {1957, 1, 1, 0, 0, 0.0}, 0.0},
        ReadCase{"56366235959.500", {2056, 12, 31, 23, 59, 59.5}, 0.0},
        ReadCase{"24060.50000000", {2024, 2, 29, 12, 0, 0.0}, 0.0},
        ReadCase{"99365.5", {1999, 12, 31, 12, 0, 0.0}, 0.0},
        ReadCase{"00001.00000000", {2000, 1, 1, 0, 0, 0.0}, 0.0},
        ReadCase{"\n08264.51782528\r\n", {2008, 9, 20, 0, 0, 0.0}, 0.51782528},
        ReadCase{"2016/366 2359 60.500", {2017, 1, 1, 0, 0, 0.5}, 0.0}));

// The list includes day 366 of non-leap 2023, day 0, hour 24, minute 60, a doubled space, a sign,
// a seven-digit day form and trailing junk. Second 60 at 12:30 is rejected here although the read
// cases accept it at 2016/366 2359.
TEST(DtgReadBad, UnreadableTextsGiveNaNAndSayWhy) {
  const char* bad[] = {"",
                       "   ",
                       "garbage",
                       "2023/366 0000 00.000",
                       "2024/000 0000 00.000",
                       "2024/367.5",
                       "2024/060 2400 00.000",
                       "2024/060 1260 00.000",
                       "2024/060 1230 60.000",
                       "2024/060  1230 45.123",
                       "2024Abc01120000.000",
                       "2023Feb29120000.000",
                       "2024Apr31120000.000",
                       "2024/060.5x",
                       "24060.5.5",
                       "+24060.5",
                       "2024060.5",
                       "24060 .5",
                       "2024/06 1230 45.123",
                       "24366000000.000x",
                       "23366000000.000"};
  for (const char* text : bad) {
    const double v = DTGToUTC(text);
    EXPECT_TRUE(std::isnan(v)) << "'" << text << "' gave " << v;
    const std::string err = timetest::last_error();
    // rfind(..., 0) == 0 requires the message to begin with the prefix followed by the quoted
    // input text.
    EXPECT_EQ(err.rfind(std::string("DTGToUTC: cannot read date-time text '") + text + "'", 0),
              0u)
        << err;
  }
  // A null pointer must give NaN; its message is not checked.
  EXPECT_TRUE(std::isnan(DTGToUTC(nullptr)));
  // A very long text is echoed shortened, and the message stays within the 512 bytes.
  const std::string longtext(2000, '9');
  EXPECT_TRUE(std::isnan(DTGToUTC(longtext.c_str())));
  EXPECT_LE(timetest::last_error().size(), 512u);
}

}  // namespace
