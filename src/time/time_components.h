// TimeComponents: a calendar breakdown of an instant, held as given (nothing is
// validated or normalised), with the system's ISO text form and its parser.
#pragma once

#include <string>
#include <string_view>

#include "src/lib/result.h"

namespace orv {

struct TimeComponents {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  double second = 0.0;

  bool operator==(const TimeComponents& o) const {
    return year == o.year && month == o.month && day == o.day && hour == o.hour &&
           minute == o.minute && second == o.second;
  }

  // "YYYY-MM-DDTHH:MM:SS.sss", nothing normalised (a second of 60.0 prints 60.000). A
  // second that is not finite prints as NaN, inf or -inf, unpadded, as from_iso reads it.
  std::string to_iso() const;

  // Date and time split on "T", the date on "-", the time (every "Z" removed) on ":".
  // Malformed text is a broken invariant: Panic with the failure's text.
  static TimeComponents from_iso(std::string_view text);
};

// Parses a 32-bit signed decimal integer (optional sign, nothing else), or the text of
// the failure ("ParseIntError { kind: InvalidDigit }" ...).
Result<int> parse_i32(std::string_view text);
// Parses a 64-bit float (decimal, exponent, inf, infinity, nan), or the text of the
// failure ("ParseFloatError { kind: Invalid }" ...).
Result<double> parse_f64(std::string_view text);

}  // namespace orv
