// Exact integer calendar arithmetic and the split of a day count (engine-internal).
//
// The proleptic Gregorian calendar, as days since 1950-01-01 (that date is day 0, ds50 1.0),
// with 64-bit integers so every int year, month and day is representable without overflow.
// The algorithms are the era-based conversions of H. Hinnant, "chrono-compatible low-level
// date algorithms" (2013), exact for all inputs in range; ERFA's eraCal2jd/eraJd2cal give the
// same dates where they apply (years -4799 onwards).
#pragma once

#include <cstdint>

namespace saalengine::timefunc {

// Largest |ds50| that is split into calendar components: about 2.7e8 years, so the year
// always fits an int. Larger or non-finite counts give the "no date" results documented at
// each function.
inline constexpr double kMaxAbsDs50 = 1.0e11;

// a / b rounded towards minus infinity (b != 0).
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1950-01-01 of year y, month m (1..12), day d. Days outside the month count on
// linearly (d = 0 is the last day of the previous month, d = 32 of January is 1 February).
std::int64_t days_from_civil(std::int64_t y, int m, std::int64_t d);

// The date of a day count since 1950-01-01: year, month 1..12, day 1..31.
void civil_from_days(std::int64_t z, std::int64_t* y, int* m, int* d);

// Days in year y (365 or 366).
int days_in_year(std::int64_t y);

// A finite day count split into whole days since 1950-01-01 and the fraction of the day,
// 0 <= frac < 1 (the subtraction is exact, except for -1 < ds50 < 0 where it may round by
// 1e-16 day, up to the next day). False, with nothing written, when the count is not finite or
// |ds50| > kMaxAbsDs50.
bool split_ds50(double ds50, std::int64_t* day, double* frac);

// A finite day count rounded once to a whole number of ticks of a day (ticks_per_day =
// 86400000 for milliseconds, 100000000 for 1e-8 day; at most 8.64e13), as whole days since
// 1950-01-01 and ticks 0 <= t < ticks_per_day; a count that rounds up to the next day
// carries into it. False under the same conditions as split_ds50.
bool round_ds50(double ds50, std::int64_t ticks_per_day, std::int64_t* day,
                std::int64_t* ticks);

// The full year of a two-digit year, by the TLE convention: 57..99 are 1957..1999 and
// 0..56 are 2000..2056.
inline int year_from_two_digits(int yy) { return yy >= 57 ? 1900 + yy : 2000 + yy; }

}  // namespace saalengine::timefunc
