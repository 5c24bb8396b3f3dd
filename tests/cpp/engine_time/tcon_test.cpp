// Time constants: a small constants file written by the test changes UT1-UTC, polar motion
// and TAI-UTC by the amounts its records give (linear interpolation between records, UT1
// continuous across a leap second), leaves dates outside it alone, and bad files are
// rejected with a clear error while the constants in force stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "saalengine/timefunc.h"
#include "oracle.h"

namespace {
using timetest::erfa_ds50;
using timetest::kSecPerDay;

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

}  // namespace
