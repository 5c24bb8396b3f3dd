// Column access and field readers of the two-line element set format (see fields.h).
#include "tle/fields.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "saalengine/common.h"

namespace saalengine::tle {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only spaces are trimmed; a tab or any other blank stays in the field and makes the readers below
// refuse it.
std::string_view trim_blanks(std::string_view f) {
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  return f;
}

// 10^k for 0 <= k <= 22: every such power is exactly representable.
double exact_pow10(int k) {
  double p = 1.0;
  for (int i = 0; i < k; ++i) p *= 10.0;
  return p;
}

}  // namespace

std::string_view LineView::cols(int first, int last) const {
  // A start column outside the line, or a last column before the first, gives an empty view; a
  // last column past the end is clamped, so a 60-character line gives cols(55, 70) as the six
  // columns 55..60.
  if (first < 1 || first > length || last < first) return {};
  if (last > length) last = length;
  return std::string_view(text + first - 1, static_cast<std::size_t>(last - first + 1));
}

LineView view_line(const char* text) {
  LineView v;
  if (text == nullptr) return v;
  // The length is bounded by SAAL_TEXT_LEN, so a text with no NUL in that many bytes is cut there.
  int n = static_cast<int>(strnlen(text, SAAL_TEXT_LEN));
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
  v.text = text;
  v.length = n;
  return v;
}

int checksum(const char* text, int n) {
  int sum = 0;
  // The loop stops at a NUL, so a short line sums only what it holds: "1-2" gives 1 + 1 + 2 = 4.
  for (int i = 0; i < n && i < kDataColumns && text[i] != '\0'; ++i) {
    if (is_digit(text[i])) sum += text[i] - '0';
    else if (text[i] == '-') sum += 1;
  }
  return sum % 10;
}

bool read_unsigned(std::string_view f, bool blank_ok, std::int64_t* out) {
  f = trim_blanks(f);
  if (f.empty()) {
    if (!blank_ok) return false;
    *out = 0;
    return true;
  }
  // At most 18 digits keeps the value below 10^18, inside the int64 range, so the loop below
  // cannot overflow.
  if (f.size() > 18) return false;
  std::int64_t v = 0;
  for (char c : f) {
    if (!is_digit(c)) return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

bool read_decimal(std::string_view f, bool blank_ok, double* out) {
  f = trim_blanks(f);
  if (f.empty()) {
    if (!blank_ok) return false;
    *out = 0.0;
    return true;
  }
  // The sign is taken off before from_chars, which does not accept a leading '+'.
  double sign = 1.0;
  if (f.front() == '+' || f.front() == '-') {
    if (f.front() == '-') sign = -1.0;
    f.remove_prefix(1);
  }
  int digits = 0, points = 0;
  for (char c : f) {
    if (is_digit(c)) ++digits;
    else if (c == '.') ++points;
    else return false;  // blanks, letters, exponents, a second sign
  }
  // This refuses a lone sign or a lone '.', which have no digits, and a second point.
  if (digits == 0 || points > 1) return false;
  double v = 0.0;
  auto res = std::from_chars(f.data(), f.data() + f.size(), v, std::chars_format::fixed);
  if (res.ec != std::errc() || res.ptr != f.data() + f.size() || !std::isfinite(v)) return false;
  *out = v == 0.0 ? 0.0 : sign * v;
  return true;
}

bool read_point_digits(std::string_view f, std::int64_t* out) {
  std::size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;  // leading blanks read as zeros
  // An all-blank field is refused, and the 18-column limit keeps the integer inside int64.
  if (i == f.size() || f.size() > 18) return false;
  std::int64_t v = 0;
  for (; i < f.size(); ++i) {
    if (!is_digit(f[i])) return false;  // a blank among or after the digits included
    v = v * 10 + (f[i] - '0');
  }
  *out = v;
  return true;
}

bool blank_after_digit(std::string_view f) {
  const std::size_t first = f.find_first_not_of(' ');
  // " 12 3" and " 12  " are true; "  123" and an all-blank field are false.
  return first != std::string_view::npos && f.find(' ', first) != std::string_view::npos;
}

bool read_exponent_field(std::string_view f, double* out) {
  if (f.size() != 8) return false;
  if (trim_blanks(f).empty()) {
    *out = 0.0;
    return true;
  }
  double sign = 1.0;
  if (f[0] == '-') sign = -1.0;
  else if (f[0] != ' ' && f[0] != '+') return false;
  std::int64_t mantissa = 0;
  if (!read_point_digits(f.substr(1, 5), &mantissa)) return false;
  int exp_sign = 1;
  if (f[6] == '-') exp_sign = -1;
  else if (f[6] != ' ' && f[6] != '+') return false;
  if (!is_digit(f[7])) return false;
  // For " 12345-3" the mantissa is 12345 and e is -3, so the value below is 12345 / 10^8 =
  // 0.00012345.
  const int e = exp_sign * (f[7] - '0');
  // value = 0.mmmmm * 10^e = mantissa * 10^(e - 5), with one rounding: the power of ten is
  // exact and |e - 5| <= 14.
  double v = e - 5 < 0 ? static_cast<double>(mantissa) / exact_pow10(5 - e)
                       : static_cast<double>(mantissa) * exact_pow10(e - 5);
  *out = mantissa == 0 ? 0.0 : sign * v;
  return true;
}

bool read_satellite_number(std::string_view f, std::int64_t* out) {
  if (f.size() != 5) return false;
  const char c = f[0];
  if (c >= 'A' && c <= 'Z') {
    if (c == 'I' || c == 'O') return false;
    int idx = c - 'A';
    if (c > 'I') --idx;
    if (c > 'O') --idx;
    std::int64_t rest = 0;
    for (int i = 1; i < 5; ++i) {
      if (!is_digit(f[i])) return false;
      rest = rest * 10 + (f[i] - '0');
    }
    *out = (10 + idx) * 10000 + rest;
    return true;
  }
  return read_unsigned(f, false, out);
}

std::int64_t ds50_of_year_start(std::int64_t year) {
  // Days from 0001-01-01 to 1 January of year y in the proleptic Gregorian calendar.
  auto days_before = [](std::int64_t y) {
    const std::int64_t p = y - 1;
    // This is floor division, so a negative p rounds toward minus infinity: fdiv(-1, 4) is -1, not
    // 0.
    auto fdiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return 365 * p + fdiv(p, 4) - fdiv(p, 100) + fdiv(p, 400);
  };
  // The +1 makes 1950-01-01 count 1.0; 1951 gives 365 + 1 = 366.
  return days_before(year) - days_before(1950) + 1;
}

}  // namespace saalengine::tle
