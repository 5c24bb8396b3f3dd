// Time constants: a small constants file written by the test changes UT1-UTC, polar motion
// and TAI-UTC by the amounts its records give (linear interpolation between records, UT1
// continuous across a leap second), leaves dates outside it alone, and bad files are
// rejected with a clear error while the constants in force stay.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "saalengine/timefunc.h"
#include "oracle.h"
#include "tests/cpp/support/resident_memory.h"

namespace {
using timetest::erfa_ds50;
using timetest::kSecPerDay;
using test_support::resident_kib;

// Record dates and values of the fixture file.
const char kConstants[] =
    "# date        TAI-UTC  UT1-UTC   xp      yp\n"
    "2016-12-29    36.0    -0.5800   0.0500  0.2800\n"
    "2017-01-01    37.0     0.4125   0.0600  0.2700\n"
    "2017-01-03    37.0     0.4100   0.0700  0.2600\n"
    "\n"
    "2020-01-01    37.0    -0.1772   0.0765  0.2853\r\n"
    "2020-01-11    37.0    -0.2272   0.0800  0.2900\n";

std::string write_file(const std::string& name, const std::string& text) {
  const std::string path =
      ::testing::TempDir() + "orv_tcon_" + std::to_string(::getpid()) + "_" + name;
  std::ofstream(path) << text;
  return path;
}

double ut1_minus_utc_s(double utc) { return (UTCToUT1(utc) - utc) * kSecPerDay; }

class TimeConstants : public ::testing::Test {
 protected:
  void SetUp() override {
    TConRemoveAll();
    path_ = write_file("good.txt", kConstants);
    ASSERT_EQ(TConLoadFile(path_.c_str()), 0) << timetest::last_error();
  }
  void TearDown() override {
    TConRemoveAll();
    std::remove(path_.c_str());
  }
  std::string path_;
};

TEST_F(TimeConstants, Ut1InterpolatesLinearly) {
  struct Case {
    double utc;
    double ut1_utc;  // s, by hand from the records
  } cases[] = {
      {erfa_ds50(2020, 1, 1), -0.1772},
      {erfa_ds50(2020, 1, 11), -0.2272},
      {erfa_ds50(2020, 1, 6), -0.2022},             // half way
      {erfa_ds50(2020, 1, 3, 12), -0.1897},         // a quarter of the way
      {erfa_ds50(2016, 12, 29), -0.5800},
      // The leap second at the end of 2016: UT1-TAI is interpolated (-36.58 to -36.5875
      // over three days, then to -36.59 over two), TAI-UTC steps at the record of 2017-01-01.
      {erfa_ds50(2016, 12, 31, 12), -36.58625 + 36.0},
      {erfa_ds50(2017, 1, 1), 0.4125},
      {erfa_ds50(2017, 1, 2), -36.58875 + 37.0},
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(ut1_minus_utc_s(k.utc), k.ut1_utc, 1.0e-6) << k.utc;
    // TAI -> UT1 goes the same way.
    EXPECT_NEAR((TAIToUT1(UTCToTAI(k.utc)) - k.utc) * kSecPerDay, k.ut1_utc, 1.0e-6);
    // Greenwich angle of the interpolated UT1.
    const double ut1 = k.utc + k.ut1_utc / kSecPerDay;
    EXPECT_NEAR(std::remainder(ThetaGrnwchFK5(UTCToUT1(k.utc)) -
                                   eraGmst82(timetest::kDs50Jd, ut1),
                               6.283185307179586),
                0.0, 1.0e-10);
  }
}

TEST_F(TimeConstants, DatesOutsideTheRecordsAreLeftAlone) {
  for (double utc : {erfa_ds50(2016, 12, 28, 23), erfa_ds50(2020, 1, 11, 0, 0, 1.0),
                     erfa_ds50(1990, 5, 5), erfa_ds50(2030, 1, 1)}) {
    EXPECT_EQ(UTCToUT1(utc), utc);
    double xp = 1.0, yp = 1.0;
    TConGetPolarMotion(utc, &xp, &yp);
    EXPECT_EQ(xp, 0.0);
    EXPECT_EQ(yp, 0.0);
  }
}

TEST_F(TimeConstants, PolarMotionInterpolatesLinearly) {
  double xp = 0.0, yp = 0.0;
  TConGetPolarMotion(erfa_ds50(2020, 1, 6), &xp, &yp);
  EXPECT_NEAR(xp, 0.07825, 1e-12);
  EXPECT_NEAR(yp, 0.28765, 1e-12);
  TConGetPolarMotion(erfa_ds50(2017, 1, 3), &xp, &yp);
  EXPECT_NEAR(xp, 0.0700, 1e-12);
  EXPECT_NEAR(yp, 0.2600, 1e-12);
  TConGetPolarMotion(erfa_ds50(2016, 12, 30, 12), &xp, &yp);
  EXPECT_NEAR(xp, 0.0550, 1e-12);
  EXPECT_NEAR(yp, 0.2750, 1e-12);
}

TEST_F(TimeConstants, TaiMinusUtcComesFromTheRecords) {
  const std::string path = write_file("tai.txt",
                                      "2030-01-01 40.0 0.1 0 0\n"
                                      "2030-02-01 41.0 0.2 0 0\n");
  ASSERT_EQ(TConLoadFile(path.c_str()), 0) << timetest::last_error();
  EXPECT_NEAR((UTCToTAI(erfa_ds50(2030, 1, 15)) - erfa_ds50(2030, 1, 15)) * kSecPerDay, 40.0,
              2e-6);
  EXPECT_NEAR((UTCToTAI(erfa_ds50(2030, 2, 1)) - erfa_ds50(2030, 2, 1)) * kSecPerDay, 41.0, 2e-6);
  // Outside the records the built-in leap-second table (eraDat) is in force again.
  double dat = 0.0;
  ASSERT_GE(eraDat(2024, 1, 1, 0.0, &dat), 0);
  EXPECT_NEAR((UTCToTAI(erfa_ds50(2024, 1, 1)) - erfa_ds50(2024, 1, 1)) * kSecPerDay, dat, 2e-6);
  std::remove(path.c_str());
}

// A CR alone ends a line as LF and CR LF do, in any mix: a leading comment line does not
// swallow the records, and line numbers count CR-ended lines.
TEST_F(TimeConstants, CrAloneEndsALine) {
  for (const char* eol : {"\r", "\n\r", "\r\r\n"}) {
    const std::string e = eol;
    const std::string path = write_file(
        "cr.txt", "# date TAI-UTC UT1-UTC xp yp" + e + "2030-01-01 40.0 0.1 0 0" + e +
                      "2030-02-01 40.0 0.4 0 0" + e);
    ASSERT_EQ(TConLoadFile(path.c_str()), 0) << timetest::last_error();
    // Half way through the 31 days from 0.1 s to 0.4 s: 0.25 s.
    EXPECT_NEAR(ut1_minus_utc_s(erfa_ds50(2030, 1, 16, 12)), 0.25, 1e-6) << e.size();
    std::remove(path.c_str());
  }
  const std::string bad = write_file("cr_bad.txt", "# c\r2030-01-01 40.0 0.1 0 0\r\rx\r");
  EXPECT_NE(TConLoadFile(bad.c_str()), 0);
  EXPECT_NE(timetest::last_error().find("line 4"), std::string::npos) << timetest::last_error();
  std::remove(bad.c_str());
}

TEST_F(TimeConstants, RemoveAllRestoresUt1EqualsUtc) {
  const double utc = erfa_ds50(2020, 1, 6);
  EXPECT_NE(UTCToUT1(utc), utc);
  TConRemoveAll();
  EXPECT_EQ(UTCToUT1(utc), utc);
}

TEST_F(TimeConstants, BadFilesAreRejectedAndTheLoadedConstantsStay) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: the file does not exist
    const char* error_part;
  } cases[] = {
      {"missing.txt", nullptr, "cannot open"},
      {"bad_line.txt", "2020-01-01 37.0 -0.1 0 0\n2020-01-02 37.0 zero 0 0\n", "line 2"},
      {"extra_field.txt", "2020-01-01 37.0 -0.1 0 0 9\n", "line 1"},
      {"bad_date.txt", "2020-02-30 37.0 -0.1 0 0\n", "line 1"},
      {"nan.txt", "2020-01-01 37.0 nan 0 0\n", "line 1"},
      {"order.txt", "2020-01-02 37.0 -0.1 0 0\n2020-01-01 37.0 -0.1 0 0\n", "dates must increase"},
      {"empty.txt", "# nothing here\n\n", "no records"},
      // Values no time constant can take: the line is named with what is wrong.
      {"tai_huge.txt", "2020-01-01 1e308 -0.1 0 0\n", "line 1: TAI-UTC 1e+308"},
      {"tai_negative.txt", "1965-01-01 -1.5 0.01 0 0\n", "line 1: TAI-UTC -1.5"},
      {"tai_fraction.txt", "2020-01-01 37.0 -0.1 0 0\n2020-01-02 37.25 -0.1 0 0\n",
       "line 2: TAI-UTC 37.25 s is not a whole number"},
      {"ut1_huge.txt", "2020-01-01 37.0 -0.1 0 0\n2020-01-02 37.0 1e308 0 0\n",
       "line 2: UT1-UTC 1e+308"},
      {"ut1_over.txt", "2020-01-01 37.0 -1.2 0 0\n", "line 1: UT1-UTC -1.2"},
      {"ut1_before.txt", "1960-06-01 0.0 61 0 0\n", "line 1: UT1-UTC 61"},
      {"xp_huge.txt", "2020-01-01 37.0 -0.1 5e9 0.3\n", "line 1: polar motion (5e+09, 0.3)"},
      {"yp_over.txt", "2020-01-01 37.0 -0.1 0.1 -2.5\n", "line 1: polar motion (0.1, -2.5)"},
      {"inf.txt", "2020-01-01 37.0 -0.1 inf 0\n", "line 1: polar motion (inf"},
  };
  for (const Case& k : cases) {
    std::string path = ::testing::TempDir() + "orv_tcon_absent_" + k.name;
    if (k.text) path = write_file(k.name, k.text);
    EXPECT_NE(TConLoadFile(path.c_str()), 0) << k.name;
    const std::string err = timetest::last_error();
    EXPECT_NE(err.find("TConLoadFile"), std::string::npos) << err;
    EXPECT_NE(err.find(k.error_part), std::string::npos) << err;
    if (k.text) std::remove(path.c_str());
    // The fixture's constants are still in force.
    EXPECT_NEAR(ut1_minus_utc_s(erfa_ds50(2020, 1, 6)), -0.2022, 1.0e-6) << k.name;
  }
  EXPECT_NE(TConLoadFile(nullptr), 0);
  EXPECT_NE(TConLoadFile(""), 0);
}

// The edges of the accepted ranges load: TAI-UTC 0 to 100 s (fractional before 1972, as in
// the 1960s), |UT1-UTC| up to 1 s from 1961 and 60 s before, |xp|, |yp| up to 2 arcsec.
TEST(TimeConstantsRanges, PhysicallyPossibleValuesLoad) {
  const char* files[] = {
      "1965-03-01 3.6401300 0.0512 0.02 0.21\n1971-12-31 9.8899520 -0.0928 0.1 0.2\n"
      "1972-01-01 10.0 -0.0888 0.1 0.2\n",
      "1955-01-01 0.0 -60.0 -2.0 2.0\n1958-01-01 0.0 60.0 2.0 -2.0\n",
      "2040-01-01 0.0 1.0 0 0\n2041-01-01 100.0 -1.0 0 0\n",
  };
  for (const char* text : files) {
    const std::string path = write_file("ranges.txt", text);
    EXPECT_EQ(TConLoadFile(path.c_str()), 0) << text << timetest::last_error();
    std::remove(path.c_str());
  }
  TConRemoveAll();
}

// Reloading a large constants file replaces the table and frees the old one once no reader
// holds it: memory stays flat over many reloads while another thread converts times.
TEST(TimeConstantsRanges, ReloadsKeepMemoryFlatWhileReadersRun) {
  std::string text;
  int y = 1970, m = 1, d = 1;
  for (int k = 0; k < 20000; ++k) {
    char line[96];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d 10.0 0.25 0.1 0.3\n", y, m, d);
    text += line;
    const int days_in[] = {31, (y % 4 == 0) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (++d > days_in[m - 1]) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  const std::string path = write_file("large.txt", text);
  ASSERT_EQ(TConLoadFile(path.c_str()), 0) << timetest::last_error();
  std::atomic<bool> stop{false};
  std::atomic<long> bad{0}, reads{0};
  std::thread reader([&] {
    const double utc = erfa_ds50(2000, 6, 1, 6);
    while (!stop.load()) {
      // Either the table (UT1 = UTC + 0.25 s) or, between a removal and a load, none.
      const double dt = ut1_minus_utc_s(utc);
      if (!(std::fabs(dt - 0.25) < 1e-6 || dt == 0.0)) ++bad;
      ++reads;
    }
  });
  for (int k = 0; k < 10; ++k) ASSERT_EQ(TConLoadFile(path.c_str()), 0);
  const long before = resident_kib();
  for (int k = 0; k < 150; ++k) {
    ASSERT_EQ(TConLoadFile(path.c_str()), 0);
    if (k % 50 == 0) TConRemoveAll();
  }
  const long after = resident_kib();
  stop = true;
  reader.join();
  std::remove(path.c_str());
  TConRemoveAll();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(reads.load(), 0);
  // A table of 20,000 records takes about 0.8 MB: 150 reloads kept would take 120 MB.
  EXPECT_LT(after - before, 20 * 1024) << before << " KiB -> " << after << " KiB";
}

}  // namespace
