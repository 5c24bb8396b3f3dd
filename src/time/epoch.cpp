/*
 * Converts epochs between time systems through the library's day-count functions, derives
 * Greenwich angles from the UT1 count, and turns counts into calendar components and ISO text and
 * back. to_system is the only converter, and the angle methods and minus go through it.
 * iso_components rounds the second to the millisecond and carries the overflow upwards; to_iso,
 * checked_iso and hash all share it.
 */
#include "src/time/epoch.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>

#include "saal/src/time.h"
#include "src/lib/float_text.h"

namespace orv {

namespace {

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An out-of-range month gives 31 rather than indexing outside the table.
  if (m < 1 || m > 12) return 31;
  return (m == 2 && is_leap(y)) ? 29 : d[m - 1];
}

Error conversion_error(TimeSystem from, TimeSystem to) {
  return err(fmt::format("Conversion from {} to {} not implemented", name_of(from), name_of(to)));
}

}  // namespace

Result<Epoch> Epoch::to_system(TimeSystem target) const {
  double d = days_since_1950;
  double out;
  // Only UTC and TAI sources have conversions; every other source falls to the default error.
  switch (time_system) {
    case TimeSystem::UTC:
      switch (target) {
        case TimeSystem::UTC: out = d; break;
        case TimeSystem::TAI: out = saal::time::utc_to_tai(d); break;
        case TimeSystem::UT1: out = saal::time::utc_to_ut1(d); break;
        case TimeSystem::TT: out = saal::time::utc_to_tt(d); break;
        default: return conversion_error(time_system, target);
      }
      break;
    case TimeSystem::TAI:
      switch (target) {
        case TimeSystem::UTC: out = saal::time::tai_to_utc(d); break;
        case TimeSystem::TAI: out = d; break;
        case TimeSystem::UT1: out = saal::time::tai_to_ut1(d); break;
        default: return conversion_error(time_system, target);
      }
      break;
    default:
      return conversion_error(time_system, target);
  }
  // A result of exactly -1.0 is taken as the library's failure value and reported as the
  // conversion error.
  if (out == -1.0) return conversion_error(time_system, target);
  return Epoch(out, target);
}

Result<double> Epoch::to_fk4_greenwich_angle() const {
  // The angle needs a UT1 count, so a UT1 or TT epoch gives the conversion error, because
  // to_system has no pair for either source.
  auto ut1 = to_system(TimeSystem::UT1);
  if (!ut1) return std::move(ut1).take_error();
  return saal::time::get_fk4_greenwich_angle(ut1->days_since_1950);
}

Result<double> Epoch::to_fk5_greenwich_angle() const {
  auto ut1 = to_system(TimeSystem::UT1);
  if (!ut1) return std::move(ut1).take_error();
  return saal::time::get_fk5_greenwich_angle(ut1->days_since_1950);
}

TimeComponents iso_components(double ds50) {
  auto c = saal::time::ds50_to_ymd_components(ds50);
  TimeComponents t{c.year, c.month, c.day, c.hour, c.minute, c.second};
  // A non-finite second, from a count with no calendar date, is returned unrounded so that to_iso
  // prints it as NaN or inf.
  if (!std::isfinite(t.second)) return t;
  // Round to the printed millisecond; carry a full minute upwards.
  double ms = std::round(t.second * 1000.0);
  // For example, 59.9996 s rounds to 60000 ms, so the second becomes 0 and the minute advances; at
  // 23:59 on 31 December the carry reaches 1 January of the next year.
  if (ms >= 60000.0) {
    t.second = 0.0;
    if (++t.minute >= 60) {
      t.minute = 0;
      if (++t.hour >= 24) {
        t.hour = 0;
        if (++t.day > days_in_month(t.year, t.month)) {
          t.day = 1;
          if (++t.month > 12) {
            t.month = 1;
            ++t.year;
          }
        }
      }
    }
  }
  return t;
}

std::string Epoch::to_iso() const { return iso_components(days_since_1950).to_iso(); }

Result<std::string> Epoch::checked_iso() const {
  const TimeComponents c = iso_components(days_since_1950);
  // A negative year would print with a leading minus, which from_iso's split on '-' cannot
  // separate from the month.
  if (!std::isfinite(c.second) || c.year < 0) {
    return err(fmt::format(
        "{} has no ISO text: the count is not a calendar date from year 0 on (not finite, "
        "beyond 1e11 days or before 0000-01-01)",
        debug()));
  }
  return c.to_iso();
}

Epoch Epoch::from_iso(std::string_view text, TimeSystem system) {
  TimeComponents c = TimeComponents::from_iso(text);
  return Epoch(saal::time::ymd_components_to_ds50(c.year, c.month, c.day, c.hour, c.minute, c.second),
               system);
}

TimeComponents Epoch::to_time_components() const {
  // Unlike iso_components, the second here is neither rounded nor carried.
  auto c = saal::time::ds50_to_ymd_components(days_since_1950);
  return TimeComponents{c.year, c.month, c.day, c.hour, c.minute, c.second};
}

double Epoch::day_of_year() const { return saal::time::ds50_to_year_doy(days_since_1950).second; }

Result<TimeSpan> Epoch::minus(const Epoch& other) const {
  // A UTC epoch minus a TAI epoch converts the TAI operand to UTC first, and an unsupported pair
  // fails instead of subtracting counts of different systems.
  auto converted = other.to_system(time_system);
  if (!converted) return std::move(converted).take_error();
  return TimeSpan::from_days(days_since_1950 - converted->days_since_1950);
}

std::string Epoch::debug() const {
  return fmt::format("Epoch {{ days_since_1950: {}, time_system: {} }}", debug_f64(days_since_1950),
                     name_of(time_system));
}

// The time system is not part of the text, so epochs that differ only in their system hash alike.
std::size_t Epoch::hash() const { return std::hash<std::string>{}(to_iso()); }

}  // namespace orv
