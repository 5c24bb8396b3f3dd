// Exact integer calendar arithmetic and the split of a day count since 1950.
//
// Reference: H. Hinnant, "chrono-compatible low-level date algorithms" (2013): days_from_civil
// and civil_from_days on 400-year eras of 146097 days, March-based years. All arithmetic is on
// 64-bit integers; no floating value is converted to an integer unless it is finite and
// known to be in range.
#include "timefunc/civil.h"

#include <cmath>

namespace saalengine::timefunc {
namespace {
// 1950-01-01 is 7305 days before 1970-01-01, the origin of the reference algorithms.
constexpr std::int64_t kDays1950To1970 = 7305;
}  // namespace

std::int64_t days_from_civil(std::int64_t y, int m, std::int64_t d) {
  y -= (m <= 2) ? 1 : 0;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;                                  // [0, 399]
  const std::int64_t mp = (m > 2) ? m - 3 : m + 9;                         // March = 0
  const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;                     // linear in d
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kDays1950To1970;
}

void civil_from_days(std::int64_t z, std::int64_t* y, int* m, int* d) {
  z += 719468 - kDays1950To1970;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;                               // [0, 146096]
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);       // [0, 365]
  const std::int64_t mp = (5 * doy + 2) / 153;                             // [0, 11]
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

int days_in_year(std::int64_t y) {
  const bool leap = (y % 4 == 0) && ((y % 100 != 0) || (y % 400 == 0));
  return leap ? 366 : 365;
}

bool split_ds50(double ds50, std::int64_t* day, double* frac) {
  if (!std::isfinite(ds50) || std::fabs(ds50) > kMaxAbsDs50) return false;
  const double whole = std::floor(ds50);
  double f = ds50 - whole;  // exact for |ds50| >= 1: whole and ds50 share the leading bits
  std::int64_t d = static_cast<std::int64_t>(whole) - 1;  // ds50 1.0 is day 0 (1950-01-01)
  if (f >= 1.0) {  // a tiny negative count: -1e-20 - (-1) rounds to 1
    f = 0.0;
    ++d;
  }
  *frac = f;
  *day = d;
  return true;
}

bool round_ds50(double ds50, std::int64_t ticks_per_day, std::int64_t* day,
                std::int64_t* ticks) {
  double frac = 0.0;
  if (!split_ds50(ds50, day, &frac)) return false;
  // frac * ticks_per_day < ticks_per_day <= 8.64e13 here, so the conversion is in range.
  std::int64_t t = std::llround(frac * static_cast<double>(ticks_per_day));
  if (t >= ticks_per_day) {
    t -= ticks_per_day;
    ++*day;
  }
  *ticks = t;
  return true;
}

}  // namespace saalengine::timefunc
