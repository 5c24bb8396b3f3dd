// Field readers of the B3 observation card.
#include "obs/b3_fields.h"

namespace saalengine::obs {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Value of a run of digits (at most 18, so no overflow); false at the first non-digit.
bool digits_value(std::string_view f, std::int64_t* out, std::string* why) {
  std::int64_t v = 0;
  for (char c : f) {
    if (!is_digit(c)) {
      *why = c == ' ' ? "has a blank among its digits (numeric fields are zero-padded)"
                      : std::string("has '") + c + "' where a digit belongs";
      return false;
    }
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

// An empty view counts as blank, since no character in it differs from ' '.
bool is_blank(std::string_view f) {
  for (char c : f)
    if (c != ' ') return false;
  return true;
}

// An empty view reads as 0 with success, since the digit loop never runs.
bool read_digits(std::string_view f, std::int64_t* out, std::string* why) {
  return digits_value(f, out, why);
}

// Example: "K12345" with scale 1e-4: 'K' gives digit 2 and a minus sign, rest is 12345 and pow10
// 100000, so the value is -(212345 x 1e-4) = -21.2345.
bool read_overpunched(std::string_view f, double scale, double* out, std::string* why) {
  if (f.empty()) {
    *why = "is empty";
    return false;
  }
  const char c = f[0];
  int first = 0;
  bool negative = false;
  if (is_digit(c)) {
    first = c - '0';
  } else if (c >= 'J' && c <= 'R') {
    // 'J' stands for 1 and 'R' for 9, each with a negative sign.
    first = c - 'J' + 1;
    negative = true;
  } else if (c == '-' || c == '}') {
    negative = true;
  } else {
    *why = std::string("starts with '") + c +
           "', which is neither a digit nor a negative overpunch (J-R, '-' or '}')";
    return false;
  }
  std::int64_t rest = 0;
  if (!digits_value(f.substr(1), &rest, why)) return false;
  std::int64_t pow10 = 1;
  // pow10 is 10 to the count of trailing digits, which puts the overpunched digit in front of
  // them.
  for (std::size_t i = 1; i < f.size(); ++i) pow10 *= 10;
  const double v = static_cast<double>(first * pow10 + rest) * scale;
  *out = negative ? -v : v;
  return true;
}

bool read_signed(std::string_view f, double scale, double* out, std::string* why) {
  if (f.empty()) {
    *why = "is empty";
    return false;
  }
  bool negative = false;
  std::string_view digits = f;
  // A blank sign position means positive: " 01234" with scale 1e-3 gives 1.234 and "-01234" gives
  // -1.234.
  if (f[0] == '-' || f[0] == '+' || f[0] == ' ') {
    negative = f[0] == '-';
    digits = f.substr(1);
  } else if (!is_digit(f[0])) {
    *why = std::string("starts with '") + f[0] + "', which is neither a sign nor a digit";
    return false;
  }
  std::int64_t v = 0;
  if (!digits_value(digits, &v, why)) return false;
  const double x = static_cast<double>(v) * scale;
  *out = negative ? -x : x;
  return true;
}

bool read_right_ascension(std::string_view f, double* deg, std::string* why) {
  std::int64_t hh = 0, mm = 0, sss = 0;
  if (f.size() != 7 || !digits_value(f.substr(0, 2), &hh, why) ||
      !digits_value(f.substr(2, 2), &mm, why) || !digits_value(f.substr(4, 3), &sss, why)) {
    // A wrong length replaces any digit error text, since the length test runs first in the
    // condition above.
    if (f.size() != 7) *why = "is not 7 characters";
    return false;
  }
  if (hh > 23) {
    *why = "has hours " + std::to_string(hh) + " (must be 00-23)";
    return false;
  }
  if (mm > 59) {
    *why = "has minutes " + std::to_string(mm) + " (must be 00-59)";
    return false;
  }
  // sss counts tenths of a second, so 599 is 59.9 s.
  if (sss > 599) {
    *why = "has seconds " + std::to_string(sss / 10) + "." + std::to_string(sss % 10) +
           " (must be below 60)";
    return false;
  }
  *deg = 15.0 * (static_cast<double>(hh) + static_cast<double>(mm) / 60.0 +
                 static_cast<double>(sss) / 36000.0);
  return true;
}

bool read_satellite_number(std::string_view f, std::int64_t* out, std::string* why) {
  if (f.size() != 5) {
    *why = "is not 5 characters";
    return false;
  }
  std::int64_t low = 0;
  const char c = f[0];
  if (is_digit(c)) {
    return digits_value(f, out, why);
  }
  if (c < 'A' || c > 'Z' || c == 'I' || c == 'O') {
    *why = std::string("starts with '") + c +
           "' (five digits, or an upper-case letter other than I and O and four digits)";
    return false;
  }
  if (!digits_value(f.substr(1), &low, why)) return false;
  int letter = c - 'A' + 10;  // A = 10
  if (c > 'I') --letter;      // I is skipped
  if (c > 'O') --letter;      // O is skipped
  *out = static_cast<std::int64_t>(letter) * 10000 + low;
  return true;
}

int full_year(int yy) { return yy >= 57 ? 1900 + yy : 2000 + yy; }

// Gregorian rule: 2000 is a leap year, 1900 and 2100 are not.
bool is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace saalengine::obs
