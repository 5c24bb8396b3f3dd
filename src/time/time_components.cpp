/*
 * Reads and writes the calendar text "YYYY-MM-DDTHH:MM:SS.sss". from_iso splits on 'T', '-' and
 * ':', drops every 'Z' from the time part, and reads the fields with parse_i32 and parse_f64. A
 * missing piece throws a Panic, and a bad number throws the parser's error through unwrap_failed.
 * Both parsers accept a strict grammar and report each failure as a fixed text naming its kind.
 */
#include "src/time/time_components.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "src/lib/panic.h"

namespace orv {

namespace {

// Empty pieces are kept: "a--b" on "-" gives "a", "", "b", and an empty text gives one empty
// piece.
std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t pos = text.find(sep, start);
    if (pos == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, pos - start));
    start = pos + sep.size();
  }
}

std::string_view piece(const std::vector<std::string_view>& pieces, std::size_t i) {
  if (i >= pieces.size())
    throw Panic(fmt::format("index out of bounds: the len is {} but the index is {}", pieces.size(), i));
  return pieces[i];
}

int unwrap_i32(std::string_view text) {
  auto r = parse_i32(text);
  if (!r) throw unwrap_failed(r.error());
  return *r;
}

}  // namespace

Result<int> parse_i32(std::string_view text) {
  if (text.empty()) return err("ParseIntError { kind: Empty }");
  std::size_t i = 0;
  bool neg = false;
  if (text[0] == '+' || text[0] == '-') {
    neg = text[0] == '-';
    i = 1;
    // A lone sign has no digits and is reported as an invalid digit, not as empty.
    if (text.size() == 1) return err("ParseIntError { kind: InvalidDigit }");
  }
  long long v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return err("ParseIntError { kind: InvalidDigit }");
    v = v * 10 + (c - '0');
    // The check runs after every digit, so v never exceeds about ten times the int range and
    // always fits in long long.
    if (!neg && v > std::numeric_limits<int>::max()) return err("ParseIntError { kind: PosOverflow }");
    // A negative magnitude may reach 2147483648, so "-2147483648" parses while "2147483648"
    // overflows.
    if (neg && -v < std::numeric_limits<int>::min()) return err("ParseIntError { kind: NegOverflow }");
  }
  return static_cast<int>(neg ? -v : v);
}

Result<double> parse_f64(std::string_view text) {
  if (text.empty()) return err("ParseFloatError { kind: Empty }");
  std::string_view body = text;
  bool neg = false;
  if (body[0] == '+' || body[0] == '-') {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  std::string word = lower(body);
  // The infinity and NaN words match case-insensitively after an optional sign; a sign on nan is
  // accepted and dropped.
  if (word == "inf" || word == "infinity") {
    double inf = std::numeric_limits<double>::infinity();
    return neg ? -inf : inf;
  }
  if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
  // digits [. digits] [e|E [sign] digits], at least one digit in the mantissa
  std::size_t i = 0, n = body.size(), mant_digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++mant_digits;
  if (i < n && body[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++mant_digits;
  }
  // ".5" and "5." pass, but a lone "." or an empty body after a sign does not.
  if (mant_digits == 0) return err("ParseFloatError { kind: Invalid }");
  if (i < n && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < n && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++exp_digits;
    if (exp_digits == 0) return err("ParseFloatError { kind: Invalid }");
  }
  // Trailing text fails here, for example "1.5x" or "1.2.3", whose second dot stops the scan.
  if (i != n) return err("ParseFloatError { kind: Invalid }");
  // The text is copied so strtod gets a terminated string; it reads the whole text with its sign,
  // which now matches the grammar.
  std::string s(text);
  return std::strtod(s.c_str(), nullptr);
}

std::string TimeComponents::to_iso() const {
  if (!std::isfinite(second)) {
    const char* s = std::isnan(second) ? "NaN" : second > 0.0 ? "inf" : "-inf";
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{}", year, month, day, hour, minute, s);
  }
  // The width of 6 pads, for example, 5.25 to "05.250", so the seconds keep two integer digits.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:06.3f}", year, month, day, hour, minute, second);
}

TimeComponents TimeComponents::from_iso(std::string_view text) {
  // Text after a second 'T' is ignored, since only pieces 0 and 1 are read.
  auto parts = split(text, "T");
  std::string_view date = piece(parts, 0);
  std::string_view time = piece(parts, 1);
  auto d = split(date, "-");
  TimeComponents c;
  c.year = unwrap_i32(piece(d, 0));
  c.month = unwrap_i32(piece(d, 1));
  c.day = unwrap_i32(piece(d, 2));
  std::string t;
  // Every 'Z' is removed wherever it appears, not only a trailing one.
  for (char ch : time)
    if (ch != 'Z') t.push_back(ch);
  auto tp = split(t, ":");
  c.hour = unwrap_i32(piece(tp, 0));
  c.minute = unwrap_i32(piece(tp, 1));
  auto s = parse_f64(piece(tp, 2));
  if (!s) throw unwrap_failed(s.error());
  c.second = *s;
  return c;
}

}  // namespace orv
