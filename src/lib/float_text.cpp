/*
 * Turns doubles into text. NaN and infinities get fixed words, and every other value uses
 * std::to_chars' shortest round-trip digits, either as they come or with the exponent or point
 * reshaped.
 */
#include "src/lib/float_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace orv {

namespace {
std::string special(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-inf" : "inf";
}
}  // namespace

std::string display_f64(double v) {
  if (!std::isfinite(v)) return special(v);
  // 400 bytes is more than the longest fixed form of a double, which is a few hundred characters
  // at the extremes.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string debug_f64(double v) {
  if (!std::isfinite(v)) return special(v);
  double a = std::fabs(v);
  char buf[400];
  // Zero takes the fixed branch and yields "0.0".
  if (a != 0.0 && (a < 1e-4 || a >= 1e16)) {
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string s(buf, r.ptr);  // e.g. "1.5e+16", "1e-05"
    auto e = s.find('e');
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    bool neg = !exp.empty() && exp[0] == '-';
    // For "1e-05": mant "1", exp "-05", neg true, sign dropped, leading zero stripped, giving
    // "1e-5"; "1.5e+16" becomes "1.5e16".
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    return mant + "e" + (neg ? "-" : "") + exp;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  // A whole value has no point in fixed form, so 2 becomes "2.0".
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

}  // namespace orv
