// Epoch: an instant as days since 1950 on the libraries' day scale, tagged with the time
// system in which the count is read. The count goes to the libraries as it stands; only
// to_system, the Greenwich angles and epoch subtraction convert it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "src/enums/time_system.h"
#include "src/lib/result.h"
#include "src/time/time_components.h"
#include "src/time/time_span.h"

namespace orv {

struct Epoch {
  double days_since_1950 = 0.0;
  TimeSystem time_system = TimeSystem::UTC;

  Epoch() = default;
  Epoch(double days, TimeSystem system) : days_since_1950(days), time_system(system) {}

  // Time-system conversion; the supported pairs are UTC -> UTC, TAI, UT1, TT and
  // TAI -> UTC, TAI, UT1. Anything else, or a result of exactly -1.0, is the error
  // "Conversion from <source> to <target> not implemented".
  Result<Epoch> to_system(TimeSystem target) const;

  // Greenwich angles (radians) of the epoch's UT1 count.
  Result<double> to_fk4_greenwich_angle() const;
  Result<double> to_fk5_greenwich_angle() const;
  Result<double> get_gst() const { return to_fk5_greenwich_angle(); }

  // Calendar reading of the raw count, "YYYY-MM-DDTHH:MM:SS.sss". A second that rounds
  // to 60.000 carries into the minute (and on up), so the text is always a valid instant.
  // A count with no calendar date gives "0000-00-00T00:00:NaN" (hash and error texts only).
  std::string to_iso() const;
  // The ISO text where from_iso reads it back to this count (to the millisecond, or far
  // from 1950 to the resolution of the calendar split); otherwise the error "<debug> has no
  // ISO text: ...". A count that is not finite or beyond 1e11 days has no calendar date, and a
  // date before 0000-01-01 has a negative year, which the reader cannot split from the month.
  Result<std::string> checked_iso() const;
  // TimeComponents::from_iso, then the library's count, tagged with `system` (no conversion).
  static Epoch from_iso(std::string_view text, TimeSystem system);

  TimeComponents to_time_components() const;
  double day_of_year() const;

  Epoch operator+(const TimeSpan& span) const {
    return Epoch(days_since_1950 + span.in_days(), time_system);
  }
  Epoch operator-(const TimeSpan& span) const {
    return Epoch(days_since_1950 - span.in_days(), time_system);
  }
  // The right operand is converted to this epoch's time system first.
  Result<TimeSpan> minus(const Epoch& other) const;

  bool operator==(const Epoch& o) const {
    return days_since_1950 == o.days_since_1950 && time_system == o.time_system;
  }

  // "Epoch { days_since_1950: 0.5, time_system: UTC }"
  std::string debug() const;
  // Hash of the ISO text: equal epochs hash alike.
  std::size_t hash() const;
};

// Tolerance (days) of epoch equality in searches and caches.
inline constexpr double kEpochTolerance = 1e-10;

// Calendar components of a count with the second rounded to the millisecond and carried
// into the minute, hour, day, month and year where it reaches 60.
TimeComponents iso_components(double ds50);

}  // namespace orv
