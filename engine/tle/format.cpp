// Field writers of the two-line element set format (see format.h).
//
// Every value is rounded once to an integer count of its last printed digit (llround:
// half away from zero) and then printed with integer arithmetic, so a carry can never give
// "60" in a digit place or a wrong number of columns.
#include "tle/format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tle/fields.h"

namespace saalengine::tle {
namespace {

// 10^k for 0 <= k <= 18 as an integer.
std::int64_t ipow10(int k) {
  std::int64_t p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// 10^k for 0 <= k <= 22, exact.
double dpow10(int k) {
  double p = 1.0;
  for (int i = 0; i < k; ++i) p *= 10.0;
  return p;
}

bool stars(char* dst, int width) {
  std::memset(dst, '*', static_cast<std::size_t>(width));
  return false;
}

// Right-justifies s in width columns; false (asterisks) when it is too long.
bool put_text(char* dst, int width, const std::string& s) {
  if (static_cast<int>(s.size()) > width) return stars(dst, width);
  const std::size_t pad = static_cast<std::size_t>(width) - s.size();
  std::memset(dst, ' ', pad);
  std::memcpy(dst + pad, s.data(), s.size());
  return true;
}

// "I.FFFF" of a non-negative integer count of 10^-decimals units.
std::string fixed_text(std::int64_t units, int decimals) {
  const std::int64_t scale = ipow10(decimals);
  std::string s = std::to_string(units / scale);
  if (decimals > 0) {
    std::string frac = std::to_string(units % scale);
    s += '.';
    s += std::string(static_cast<std::size_t>(decimals) - frac.size(), '0');
    s += frac;
  }
  return s;
}

// Mantissa digits m (0..99999 when it fits) of |a| for exponent e: round(|a| * 10^(5-e)),
// the power of ten applied exactly.
std::int64_t mantissa_for(double a, int e) {
  const double scaled = 5 - e >= 0 ? a * dpow10(5 - e) : a / dpow10(e - 5);
  return std::llround(scaled);
}

}  // namespace

bool put_fixed(char* dst, int width, int decimals, double v, double lo, double hi) {
  const double scale = dpow10(decimals);
  const double scaled = v * scale;
  // Also refuses NaN and infinities; the bound keeps llround within int64.
  if (!(std::fabs(scaled) < 9.0e18)) return stars(dst, width);
  const std::int64_t units = std::llround(scaled);
  if (units < std::llround(lo * scale) || units > std::llround(hi * scale)) return stars(dst, width);
  const bool neg = units < 0;
  std::string s(neg ? "-" : "");
  s += fixed_text(neg ? -units : units, decimals);
  return put_text(dst, width, s);
}

bool put_angle(char* dst, double v) {
  if (!std::isfinite(v)) return stars(dst, 8);
  // fmod is exact, so the reduction adds no rounding before the one to 1e-4 deg.
  const std::int64_t full = 360 * ipow10(4);
  std::int64_t units = std::llround(std::fmod(v, 360.0) * dpow10(4));
  units = ((units % full) + full) % full;
  return put_text(dst, 8, fixed_text(units, 4));
}

bool put_count(char* dst, int width, double v) {
  if (!std::isfinite(v) || v < 0.0 || v >= 9.0e15) return stars(dst, width);
  const std::int64_t n = std::llround(v) % ipow10(width);
  return put_text(dst, width, std::to_string(n));
}

bool put_first_derivative(char* dst, double v) {
  if (!std::isfinite(v)) return stars(dst, 10);
  const double a = std::fabs(v);
  // Ten digits at most fit; below 1e10 every count of units stays under 1e18.
  if (a >= 1.0e10) return stars(dst, 10);
  for (int decimals = 8; decimals >= 0; --decimals) {
    const std::int64_t units = std::llround(a * dpow10(decimals));
    std::string digits = fixed_text(units, decimals);
    if (units < ipow10(decimals)) digits.erase(0, 1);  // ".00002182": no leading zero
    std::string s(units != 0 && v < 0.0 ? "-" : "");
    s += digits;
    if (s.size() <= 10) return put_text(dst, 10, s);
  }
  return stars(dst, 10);
}

bool put_exponent_field(char* dst, double v) {
  if (!std::isfinite(v)) return stars(dst, 8);
  const double a = std::fabs(v);
  std::int64_t m = 0;
  int e = 0;
  if (a > 0.0) {
    e = static_cast<int>(std::floor(std::log10(a))) + 1;  // 0.1 <= a / 10^e < 1, up to log10 error
    if (e < -9) e = -9;                                    // smallest exponent: denormal mantissa
    if (e > 10) return stars(dst, 8);
    m = mantissa_for(a, e);
    if (m >= 100000) {
      m = mantissa_for(a, ++e);
    } else if (m < 10000 && e > -9) {
      m = mantissa_for(a, --e);
      if (m >= 100000) m = mantissa_for(a, ++e);
    }
    if (e > 9) return stars(dst, 8);
  }
  char buf[32];
  if (m == 0) {
    std::memcpy(dst, " 00000+0", 8);
    return true;
  }
  std::snprintf(buf, sizeof buf, "%c%05lld%c%d", v < 0.0 ? '-' : ' ', static_cast<long long>(m),
                e < 0 ? '-' : '+', e < 0 ? -e : e);
  std::memcpy(dst, buf, 8);
  return true;
}

bool put_eccentricity(char* dst, double e) {
  if (!std::isfinite(e) || e < 0.0 || e >= 1.0) return stars(dst, 7);
  const std::int64_t units = std::llround(e * 1.0e7);
  if (units >= 10000000) return stars(dst, 7);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%07lld", static_cast<long long>(units));
  std::memcpy(dst, buf, 7);
  return true;
}

bool put_satellite_number(char* dst, double num) {
  if (!std::isfinite(num) || num < 0.0 || num > 339999.0) return stars(dst, 5);
  const std::int64_t n = std::llround(num);
  if (n > 339999) return stars(dst, 5);
  char buf[32];
  if (n < 100000) {
    std::snprintf(buf, sizeof buf, "%05lld", static_cast<long long>(n));
  } else {
    static const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";  // 10..33, no I and O
    std::snprintf(buf, sizeof buf, "%c%04lld", kLetters[n / 10000 - 10],
                  static_cast<long long>(n % 10000));
  }
  std::memcpy(dst, buf, 5);
  return true;
}

bool put_epoch(char* dst, double ds50) {
  // Years 1957-2056 span ds50 2558 to 39082: the 1e-8 day ticks stay far inside int64.
  if (!std::isfinite(ds50) || ds50 < 2000.0 || ds50 > 40000.0) return stars(dst, 14);
  const std::int64_t kTicks = 100000000;
  const std::int64_t total = std::llround(ds50 * 1.0e8);
  const std::int64_t day = total / kTicks;  // total > 0
  const std::int64_t ticks = total % kTicks;
  std::int64_t year = 1950 + (day - 1) / 366;
  while (ds50_of_year_start(year + 1) <= day) ++year;
  const std::int64_t doy = day - ds50_of_year_start(year) + 1;
  if (year < 1957 || year > 2056) return stars(dst, 14);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d%03lld.%08lld", static_cast<int>(year % 100),
                static_cast<long long>(doy), static_cast<long long>(ticks));
  std::memcpy(dst, buf, 14);
  return true;
}

}  // namespace saalengine::tle
