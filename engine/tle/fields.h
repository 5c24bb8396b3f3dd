// Column access and field readers of the two-line element set format (engine-internal).
//
// Columns are numbered from 1 as in the published layout of the format (Hoots & Roehrich,
// "Models for Propagation of NORAD Element Sets", Spacetrack Report No. 3, 1980, and the
// element set format notes of CelesTrak, Kelso 2019). Every reader is strict: a field holds
// only the characters its format allows, with blanks allowed only where noted.
#pragma once

#include <cstdint>
#include <string_view>

namespace saalengine::tle {

// Columns 1-68 of a line: the characters that carry data and enter the checksum.
inline constexpr int kDataColumns = 68;
// Column 69: the check digit.
inline constexpr int kCheckColumn = 69;

// A line with its trailing CR and LF characters removed. Columns past the end read as
// blanks.
struct LineView {
  const char* text = nullptr;
  int length = 0;

  char col(int c) const { return c >= 1 && c <= length ? text[c - 1] : ' '; }
  // Columns first..last (inclusive); shorter when the line ends before last.
  std::string_view cols(int first, int last) const;
};

// The view of a NUL-terminated line without its trailing CR/LF (text may be NULL: length 0).
LineView view_line(const char* text);

// Modulo-10 checksum of the first min(n, 68) characters: digits count their value, '-'
// counts 1, everything else 0. Result 0..9.
int checksum(const char* text, int n);

// Unsigned integer of decimal digits, blanks allowed before and after the digits but not
// between them. An all-blank field is read as 0 when blank_ok, else refused.
bool read_unsigned(std::string_view f, bool blank_ok, std::int64_t* out);

// Decimal number "[sign]digits[.digits]" or "[sign].digits" (sign '+' or '-'), blanks
// allowed around it. No exponent. An all-blank field is 0 when blank_ok, else refused.
bool read_decimal(std::string_view f, bool blank_ok, double* out);

// Digits that follow an implied decimal point (the eccentricity "0006703" is 0.0006703, the
// mantissa "12345" of " 12345-3" is 0.12345), read as the integer they spell; the caller
// scales it by the field's width. Leading blanks read as zeros, as every reader of the
// format takes them. A blank among or after the digits is refused: the digits would then
// not end in the field's last column, and a reader that takes the columns as the digits
// after the point ("000153 " as 0.000153) reads another number than one that takes the
// digits alone (1.53e-5). At least one digit.
bool read_point_digits(std::string_view f, std::int64_t* out);

// True when a blank stands among or after the digits of f (after its first digit): the
// fault read_point_digits refuses beyond an unreadable character.
bool blank_after_digit(std::string_view f);

// The 8-column field with an implied decimal point and a power-of-ten exponent:
// column 1 the sign of the mantissa (blank, '+' or '-'), columns 2-6 the mantissa digits
// (read_point_digits: leading blanks read as zeros, none among or after the digits),
// column 7 the sign of the exponent (blank reads as '+'), column 8 the exponent digit.
// " 12345-3" is 0.12345e-3. An all-blank field is 0.
bool read_exponent_field(std::string_view f, double* out);

// Satellite number of columns 3-7: five digits (leading blanks allowed) or the alpha-5
// form, an upper-case letter other than I and O followed by four digits, the letter
// standing for 10 (A) to 33 (Z): "A0000" is 100000, "Z9999" 339999.
bool read_satellite_number(std::string_view f, std::int64_t* out);

// Day count since 1950 January 0.0 (ds50, 1950-01-01 00:00 is 1.0) of 1 January 00:00 of
// a Gregorian year.
std::int64_t ds50_of_year_start(std::int64_t year);

// Value ranges of the element fields: what the reader accepts and what the writer writes,
// so that every line written reads back and every line read can be written again.
// Inclination 0 to 180 deg; node, argument of perigee and mean anomaly 0 to 360 deg (the
// writer wraps any finite angle into [0, 360)); mean motion above 0 and below 100 rev/day
// (the 11-column field "NN.NNNNNNNN"; SGP4 reports any orbit whose semi-major axis is
// below the Earth's radius, about 17 rev/day, as decayed when it propagates it); epochs
// from 1957 January 1 0h to the end of 2056.
inline constexpr double kMaxInclination = 180.0;
inline constexpr double kMaxAngle = 360.0;
inline constexpr double kMeanMotionLimit = 100.0;  // exclusive
inline constexpr int kFirstEpochYear = 1957;
inline constexpr int kLastEpochYear = 2056;

// Full year of the two-digit epoch year: 57-99 are 1957-1999, 00-56 are 2000-2056.
inline int year_of_two_digits(int yy) { return yy >= 57 ? 1900 + yy : 2000 + yy; }

}  // namespace saalengine::tle
