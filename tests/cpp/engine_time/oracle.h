// ERFA-based reference values for the libtimefunc tests.
#pragma once

#include <erfa.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "saalengine/dllmain.h"

namespace timetest {

// ds50 = JD - 2433281.5 = MJD - 33281.
constexpr double kDs50Jd = 2433281.5;
constexpr double kDs50Mjd = 33281.0;
constexpr double kSecPerDay = 86400.0;

struct Ymdhms {
  int y, mo, d, h, mi;
  double s;
};

// The day count of a valid Gregorian date and time from ERFA's eraCal2jd (MJD of the date).
inline double erfa_ds50(int y, int mo, int d, int h = 0, int mi = 0, double s = 0.0) {
  double djm0 = 0.0, djm = 0.0;
  EXPECT_EQ(eraCal2jd(y, mo, d, &djm0, &djm), 0) << y << "-" << mo << "-" << d;
  return (djm - kDs50Mjd) + (h * 3600.0 + mi * 60.0 + s) / kSecPerDay;
}

inline double erfa_ds50(const Ymdhms& c) { return erfa_ds50(c.y, c.mo, c.d, c.h, c.mi, c.s); }

// The calendar date and time of a count rounded to ndp decimals of a second, from ERFA's
// eraD2dtf (a scale without leap seconds, so no second 60 is produced).
inline Ymdhms erfa_rounded(double ds50, int ndp, int* frac_digits) {
  int iy = 0, im = 0, id = 0, ihmsf[4] = {0, 0, 0, 0};
  EXPECT_EQ(eraD2dtf("TAI", ndp, kDs50Jd, ds50, &iy, &im, &id, ihmsf), 0);
  *frac_digits = ihmsf[3];
  return Ymdhms{iy, im, id, ihmsf[0], ihmsf[1], static_cast<double>(ihmsf[2])};
}

// Day of year (1 January is 1) of a valid date, from eraCal2jd.
inline int erfa_doy(int y, int mo, int d) {
  double a0 = 0.0, a = 0.0, b0 = 0.0, b = 0.0;
  eraCal2jd(y, 1, 1, &a0, &a);
  eraCal2jd(y, mo, d, &b0, &b);
  return static_cast<int>(b - a) + 1;
}

// A measured figure for RecordProperty, in scientific notation.
inline std::string sci(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3e", x);
  return buf;
}

inline std::string last_error() {
  char buf[513];
  GetLastErrMsg(buf);
  return buf;
}

}  // namespace timetest
