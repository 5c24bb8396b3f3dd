// Calendar conversions of day counts since 1950 (ds50: 1950-01-01 00:00 is 1.0).
//
// The proleptic Gregorian calendar throughout, computed with exact integer arithmetic
// (timefunc/civil.h); whole days and the fraction of the day are kept apart so that no
// precision is lost beyond the final addition.
//
// UTCToTimeComps2 rounds the time of day once, to the decimal resolution of the count
// itself: the smallest power of ten of seconds at least 1.25 times the spacing of doubles at
// that count (1e-9 s near 1950, 1e-6 s for counts of 1972 to 2129, whole seconds only beyond
// ~8e9 days). Components composed by TimeComps2ToUTC therefore come back as given (12:00:00
// does not come back as 11:59:59.9999997), and the rounding never exceeds a few spacings of
// the count.
//
// Counts that are not finite or whose magnitude exceeds 1e11 days have no calendar date:
// UTCToYrDays then gives year 0 and day of year NaN, UTCToTimeComps2 gives zero integer
// components and second NaN. Nothing here converts an out-of-range float to an integer.
#include <cmath>
#include <cstdint>
#include <limits>

#include "saalengine/timefunc.h"
#include "timefunc/civil.h"

namespace {
using saalengine::timefunc::civil_from_days;
using saalengine::timefunc::days_from_civil;
using saalengine::timefunc::floor_div;
using saalengine::timefunc::split_ds50;

constexpr double kSecPerDay = 86400.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A count split into whole days since 1950-01-01 and ticks of 10^-k s since 00:00 of the
// day, k chosen from the spacing of doubles at the count (see above).
struct DayTicks {
  std::int64_t day;
  std::int64_t ticks;
  std::int64_t ticks_per_sec;
};

bool split_to_ticks(double ds50, DayTicks* out) {
  if (!std::isfinite(ds50) || std::fabs(ds50) > saalengine::timefunc::kMaxAbsDs50) return false;
  const double a = std::fabs(ds50);
  const double spacing_s = (std::nextafter(a, 2.0 * a + 1.0) - a) * kSecPerDay;
  double k = std::floor(-std::log10(1.25 * spacing_s));
  if (k > 9.0) k = 9.0;
  if (k < 0.0) k = 0.0;
  std::int64_t per_sec = 1;
  for (int i = 0; i < static_cast<int>(k); ++i) per_sec *= 10;
  out->ticks_per_sec = per_sec;
  return saalengine::timefunc::round_ds50(ds50, 86400 * per_sec, &out->day, &out->ticks);
}
}  // namespace

extern "C" {

double YrDaysToUTC(int year, double dayOfYear) {
  const std::int64_t jan1 = days_from_civil(year, 1, 1);
  return static_cast<double>(jan1 + 1) + (dayOfYear - 1.0);
}

void UTCToYrDays(double ds50UTC, int* year, double* dayOfYear) {
  std::int64_t day = 0;
  double frac = 0.0;
  int y_out = 0;
  double doy_out = kNaN;
  if (split_ds50(ds50UTC, &day, &frac)) {
    std::int64_t y = 0;
    int m = 0, d = 0;
    civil_from_days(day, &y, &m, &d);
    y_out = static_cast<int>(y);  // |y| < 3e8 within kMaxAbsDs50
    doy_out = static_cast<double>(day - days_from_civil(y, 1, 1) + 1) + frac;
  }
  if (year) *year = y_out;
  if (dayOfYear) *dayOfYear = doy_out;
}

void UTCToTimeComps2(double ds50UTC, int* year, int* month, int* day, int* hour, int* minute,
                     double* second) {
  int y_out = 0, mo_out = 0, d_out = 0, h_out = 0, mi_out = 0;
  double s_out = kNaN;
  DayTicks t;
  if (split_to_ticks(ds50UTC, &t)) {
    std::int64_t y = 0;
    civil_from_days(t.day, &y, &mo_out, &d_out);
    y_out = static_cast<int>(y);  // |y| < 3e8 within kMaxAbsDs50
    const std::int64_t per_min = 60 * t.ticks_per_sec;
    h_out = static_cast<int>(t.ticks / (60 * per_min));
    mi_out = static_cast<int>((t.ticks / per_min) % 60);
    // Correctly rounded: both integers are exact doubles (< 6e10).
    s_out = static_cast<double>(t.ticks % per_min) / static_cast<double>(t.ticks_per_sec);
  }
  if (year) *year = y_out;
  if (month) *month = mo_out;
  if (day) *day = d_out;
  if (hour) *hour = h_out;
  if (minute) *minute = mi_out;
  if (second) *second = s_out;
}

double TimeComps2ToUTC(int year, int month, int day, int hour, int minute, double second) {
  // Month first (13 is January of the next year, 0 December of the previous), then days
  // count on linearly from the first of that month (day 0 is the last of the previous one).
  const std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
  const std::int64_t carry_years = floor_div(m0, 12);
  const int m = static_cast<int>(m0 - 12 * carry_years) + 1;
  const std::int64_t days =
      days_from_civil(static_cast<std::int64_t>(year) + carry_years, m, 1) +
      static_cast<std::int64_t>(day) - 1;
  const std::int64_t hm_secs =
      static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60;
  if (std::isfinite(second) && std::fabs(second) < 1.0e15) {
    // Exact: whole seconds carried as integers, the fraction added last.
    const double sf = std::floor(second);
    const std::int64_t total = hm_secs + static_cast<std::int64_t>(sf);
    const std::int64_t carry_days = floor_div(total, 86400);
    const std::int64_t rem = total - carry_days * 86400;
    return static_cast<double>(days + carry_days + 1) +
           (static_cast<double>(rem) + (second - sf)) / kSecPerDay;
  }
  // Non-finite or absurd seconds: plain floating arithmetic (NaN stays NaN, inf stays inf).
  return static_cast<double>(days + 1) + (static_cast<double>(hm_secs) + second) / kSecPerDay;
}

}  // extern "C"
