// Calendar conversions of day counts since 1950.
#include <erfa.h>

#include "saalengine/timefunc.h"

extern "C" double YrDaysToUTC(int year, double dayOfYear) {
  double djm0 = 0.0, djm = 0.0;
  eraCal2jd(year, 1, 1, &djm0, &djm);
  return djm - 33281.0 + (dayOfYear - 1.0);  // MJD 33282 (1950-01-01) is ds50 1.0
}
