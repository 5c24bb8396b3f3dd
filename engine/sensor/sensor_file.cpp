// The sensor file reader: keyword lines, one block per sensor, into sensor arrays.
//
// A block starts with "sensor N" and runs to the next "sensor" line or the end of the file.
// '#' starts a comment; keywords are case-insensitive; numbers are decimal with an optional
// exponent. Units: km, km/s, degrees, degrees/s. Layout of the array: saalengine/sensor.h.
#include "sensor/sensor_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <set>

namespace saalengine::sensor {

namespace {

// The longest name accepted, counted in bytes rather than characters; name() refuses longer text
// instead of cutting it.
constexpr std::size_t kDescriptionBytes = 24;

// Newline is not listed, but '\r' is, so a line read with a CRLF ending loses its '\r' in trim().
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && is_space(s[a])) ++a;
  while (b > a && is_space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Runs of spaces and tabs count as one separator and give no empty tokens; for example " range  1
// 2 " yields {"range", "1", "2"}.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_space(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !is_space(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Folds ASCII A..Z only; other bytes stay as they are.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The sensor being read; close_block() copies it to the output only if a location was given.
struct Block {
  SensorRecord rec;
  int line = 0;
  std::set<std::string> seen;  // keywords given (the location ones as "location")
};

class Parser {
 public:
  explicit Parser(std::vector<SensorRecord>* out) : out_(out) {}

  // Returns false with *why set on the first error. The '#' cut comes before trim, so "range 1 2 #
  // note" keeps only "range 1 2".
  bool line(int n, const std::string& raw, std::string* why) {
    line_ = n;
    why_ = why;
    std::string text = raw;
    if (n == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);  // UTF-8 mark
    const std::size_t hash = text.find('#');
    if (hash != std::string::npos) text.resize(hash);
    text = trim(text);
    if (text.empty()) return true;
    // Tabs are allowed because they separate tokens; any other control byte left after trimming
    // (such as an inner '\r') is refused.
    for (char c : text) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x20 && c != '\t') return fail("holds a control character");
    }
    // tok is never empty here: text is non-empty after trim and starts with a non-space byte.
    const std::vector<std::string> tok = split(text);
    const std::string key = lower(tok[0]);
    const std::vector<std::string> args(tok.begin() + 1, tok.end());
    if (key == "sensor") return start(args);
    if (!block_) return fail("'" + tok[0] + "' comes before the first 'sensor' line");
    // The rest of the line is taken raw, not as tokens, so inner spacing survives: "name  Big
    // Dish" gives "Big  Dish".
    if (key == "name") return name(trim(text.substr(tok[0].size())));
    if (key == "efg" || key == "ecr" || key == "llh" || key == "space") return location(key, args);
    if (key == "kind") return kind(args);
    // Positions 3 and 4 are stored first; range_order() then checks them against each other.
    if (key == "range") return values(key, args, {3, 4}, 0.0, HUGE_VAL) && range_order();
    if (key == "elevation") return values(key, args, {5}, -90.0, 90.0);
    if (key == "azimuth") return values(key, args, {14, 15}, 0.0, 360.0);
    if (key == "sigma_angles") return values(key, args, {110, 111}, 0.0, 180.0);
    if (key == "sigma_range") return values(key, args, {112}, 0.0, HUGE_VAL);
    if (key == "sigma_range_rate") return values(key, args, {113}, 0.0, HUGE_VAL);
    if (key == "sigma_angle_rates") return values(key, args, {114, 115}, 0.0, HUGE_VAL);
    return fail("unknown keyword '" + tok[0] +
                "' (expected sensor, name, efg, ecr, llh, space, kind, range, elevation, "
                "azimuth, sigma_angles, sigma_range, sigma_range_rate, sigma_angle_rates)");
  }

  // Closes the last block at the end of the file.
  bool finish(std::string* why) {
    why_ = why;
    return close_block();
  }

 private:
  // why_ must already point at the caller's string; line() and finish() set it before anything can
  // fail.
  bool fail(const std::string& what) {
    *why_ = "line " + std::to_string(line_) + ": " + what;
    return false;
  }

  // With no open block this succeeds, so an empty or comment-only file gives no sensors and no
  // error. The message names the block's "sensor" line, not the current line.
  bool close_block() {
    if (!block_) return true;
    if (!block_->seen.count("location")) {
      *why_ = "line " + std::to_string(block_->line) + ": sensor " +
              std::to_string(block_->rec.number) +
              " has no location (give one of efg, ecr, llh, space)";
      return false;
    }
    out_->push_back(block_->rec);
    block_.reset();
    return true;
  }

  // All four location keywords record "location", so "efg" followed by "llh" fails just as a
  // repeated keyword does.
  bool first_time(const std::string& key) {
    if (block_->seen.insert(key).second) return true;
    return fail(key == "location" ? "a second location for sensor " +
                                        std::to_string(block_->rec.number) +
                                        " (give one of efg, ecr, llh, space)"
                                  : "'" + key + "' given twice for sensor " +
                                        std::to_string(block_->rec.number));
  }

  // The whole token must be consumed, so "1.5km" fails; infinities, NaN and out-of-range values
  // (errno ERANGE) are refused too.
  bool number(const std::string& key, const std::string& s, double* v) {
    errno = 0;
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !std::isfinite(*v) || errno == ERANGE) {
      return fail("'" + key + "': '" + s + "' is not a number");
    }
    return true;
  }

  bool count(const std::string& key, const std::vector<std::string>& args, std::size_t n) {
    if (args.size() == n) return true;
    return fail("'" + key + "' takes " + std::to_string(n) + " value" + (n == 1 ? "" : "s") +
                ", found " + std::to_string(args.size()));
  }

  // The open block is closed first, so a block without a location is reported when the next
  // "sensor" line arrives. "12.0" is accepted as 12; "0", "1000" and "2.5" are refused.
  bool start(const std::vector<std::string>& args) {
    if (!close_block()) return false;
    if (!count("sensor", args, 1)) return false;
    double v = 0.0;
    if (!number("sensor", args[0], &v)) return false;
    if (v != std::floor(v) || v < 1.0 || v > 999.0)
      return fail("sensor number " + args[0] + " is not a whole number in 1..999");
    block_ = std::make_unique<Block>();
    block_->line = line_;
    block_->rec.number = static_cast<int>(v);
    block_->rec.xa[0] = v;
    block_->rec.xa[7] = 1.0;    // kind radar unless given
    block_->rec.xa[15] = 360.0;  // every azimuth unless given
    return true;
  }

  bool name(const std::string& text) {
    if (!first_time("name")) return false;
    if (text.empty()) return fail("'name' is empty");
    if (text.size() > kDescriptionBytes)
      return fail("name '" + text + "' is " + std::to_string(text.size()) +
                  " bytes long; at most 24 fit");
    block_->rec.description = text;
    return true;
  }

  // "space" takes no values and sets code 4. The others take three numbers, range-checked only for
  // llh, and store codes 1 (efg), 2 (ecr) or 3 (llh) at position 10, with the numbers at 11..13.
  bool location(const std::string& key, const std::vector<std::string>& args) {
    if (!first_time("location")) return false;
    double* xa = block_->rec.xa;
    if (key == "space") {
      if (!count(key, args, 0)) return false;
      xa[10] = 4.0;
      return true;
    }
    if (!count(key, args, 3)) return false;
    double v[3];
    for (int i = 0; i < 3; ++i)
      if (!number(key, args[i], &v[i])) return false;
    if (key == "llh") {
      if (std::fabs(v[0]) > 90.0) return fail("latitude " + args[0] + " is outside -90..90");
      if (v[1] < -180.0 || v[1] > 360.0)
        return fail("longitude " + args[1] + " is outside -180..360");
      if (v[2] < -10.0 || v[2] > 100.0)
        return fail("altitude " + args[2] + " km is outside -10..100 km");
    }
    xa[10] = key == "efg" ? 1.0 : key == "ecr" ? 2.0 : 3.0;
    for (int i = 0; i < 3; ++i) xa[11 + i] = v[i];
    return true;
  }

  // Flags at positions 6 and 7: radar 0/1, optical 1/0, laser 1/1. The default from start(), with
  // position 6 still zero, equals radar.
  bool kind(const std::vector<std::string>& args) {
    if (!first_time("kind") || !count("kind", args, 1)) return false;
    const std::string k = lower(args[0]);
    double* xa = block_->rec.xa;
    if (k == "radar") {
      xa[6] = 0.0;
      xa[7] = 1.0;
    } else if (k == "optical") {
      xa[6] = 1.0;
      xa[7] = 0.0;
    } else if (k == "laser") {
      xa[6] = 1.0;
      xa[7] = 1.0;
    } else {
      return fail("kind '" + args[0] + "' is not radar, optical or laser");
    }
    return true;
  }

  // Reads args into the listed array positions, each within lo..hi.
  bool values(const std::string& key, const std::vector<std::string>& args,
              std::initializer_list<int> pos, double lo, double hi) {
    // The count is checked before any argument is read, so args[i] stays in range. A bad later
    // value leaves earlier ones stored, but the whole read fails anyway.
    if (!first_time(key) || !count(key, args, pos.size())) return false;
    std::size_t i = 0;
    for (int p : pos) {
      double v = 0.0;
      if (!number(key, args[i], &v)) return false;
      if (v < lo || v > hi)
        return fail("'" + key + "': " + args[i] + " is outside " + bounds(lo, hi));
      block_->rec.xa[p] = v;
      ++i;
    }
    return true;
  }

  // (0, HUGE_VAL) prints "0 or more"; (-90, 90) prints "-90..90".
  static std::string bounds(double lo, double hi) {
    char buf[64];
    if (std::isinf(hi)) std::snprintf(buf, sizeof buf, "%g or more", lo);
    else std::snprintf(buf, sizeof buf, "%g..%g", lo, hi);
    return buf;
  }

  // A maximum of 0 means no maximum: "range 100 0" passes, while "range 100 50" and "range 100
  // 100" fail.
  bool range_order() {
    const double* xa = block_->rec.xa;
    if (xa[4] != 0.0 && xa[4] <= xa[3])
      return fail("'range': the maximum must exceed the minimum (or be 0 for no maximum)");
    return true;
  }

  // out_ is owned by the caller. block_ is null before the first "sensor" line and after each
  // close. why_ is the string that fail() writes to.
  std::vector<SensorRecord>* out_;
  std::unique_ptr<Block> block_;
  int line_ = 0;
  std::string* why_ = nullptr;
};

}  // namespace

// Lines are numbered from 1 and reading stops at the first error. Sensors closed before that error
// stay pushed on *out.
bool read_sensor_lines(const std::vector<std::string>& lines, std::vector<SensorRecord>* out,
                       std::string* why) {
  Parser p(out);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!p.line(static_cast<int>(i + 1), lines[i], why)) return false;
  return p.finish(why);
}

}  // namespace saalengine::sensor
