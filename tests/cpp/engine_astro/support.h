// Shared helpers of the libastrofunc tests: dates through ERFA, vectors, the last error and
// a time-constants fixture file.
#pragma once

#include <erfa.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "saalengine/dllmain.h"
#include "saalengine/timefunc.h"

namespace astrotest {

constexpr double kDs50Jd = 2433281.5;
constexpr double kDs50Mjd = 33281.0;
constexpr double kSecPerDay = 86400.0;
constexpr double kPi = 3.141592653589793238462643;
constexpr double kDeg = kPi / 180.0;
// Constants of the models under test (WGS-72; the IAU 1982 GMST rate).
constexpr double kMu = 398600.8;
constexpr double kRe = 6378.135;
constexpr double kF = 1.0 / 298.26;
constexpr double kOmega = 7.292115146706979e-5;

// Day count of a UTC calendar date and time, via eraCal2jd.
inline double ds50(int y, int mo, int d, int h = 0, int mi = 0, double s = 0.0) {
  double djm0 = 0.0, djm = 0.0;
  EXPECT_EQ(eraCal2jd(y, mo, d, &djm0, &djm), 0);
  return (djm - kDs50Mjd) + (h * 3600.0 + mi * 60.0 + s) / kSecPerDay;
}

inline double dist(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

inline double norm(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Angle between two directions (rad).
inline double angle(const double a[3], const double b[3]) {
  double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return std::atan2(norm(c), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

// Difference of two angles in degrees, reduced to (-180, 180].
inline double ddeg(double a, double b) { return std::remainder(a - b, 360.0); }

inline std::string last_error() {
  char msg[513] = {0};
  GetLastErrMsg(msg);
  return msg;
}

inline void clear_error() { DllSetLastErrMsg(""); }

// A measured figure for the test report.
inline void record(const char* key, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3e", value);
  ::testing::Test::RecordProperty(key, text);
}

// Writes a time-constants file (YYYY-MM-DD TAI-UTC UT1-UTC xp yp per line) into the test
// temp directory, loads it and removes it again at the end of the scope.
class TimeConstantsFile {
 public:
  explicit TimeConstantsFile(const std::string& text) {
    path_ = ::testing::TempDir() + "orv_astro_tcon_" + std::to_string(::getpid()) + ".txt";
    std::ofstream(path_) << text;
    ok_ = TConLoadFile(path_.c_str()) == 0;
    if (!ok_) error_ = last_error();
  }
  ~TimeConstantsFile() {
    TConRemoveAll();
    std::remove(path_.c_str());
  }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_, error_;
  bool ok_ = false;
};

}  // namespace astrotest
