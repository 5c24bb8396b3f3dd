// TleLinesToArray: two element lines -> element array and text.
//
// Reads the fixed columns of the published two-line element set format (Hoots & Roehrich,
// Spacetrack Report No. 3, 1980; CelesTrak format notes): line 1 carries the satellite
// number, classification, international designator, epoch, the mean-motion derivative
// fields, the B* field, the ephemeris type and the element set number; line 2 the
// inclination, node, eccentricity, argument of perigee, mean anomaly (deg), mean motion
// (rev/day) and revolution number. Columns 1-68 carry data, column 69 the check digit
// (verified when present); anything after column 69 and a trailing CR/LF are ignored.
// Every field is range-checked (tle/fields.h): inclination 0 to 180 deg, node, argument of
// perigee and mean anomaly 0 to 360 deg, mean motion above 0 and below 100 rev/day, the
// epoch's day of year from 1.0 to the end of its year, so that whatever is read can be
// written back by TleGPArrayToLines. Digits after an implied decimal point (eccentricity, the
// mantissas of the second-derivative and B* fields) end in the field's last column: a blank
// among or after them is refused, as it would be read as another number by a reader that
// takes the columns as they stand.
//
// Output array positions: 0 number, 1 epoch (ds50 UTC), 2 first-derivative field, 3
// second-derivative field, 4 B* field, 5 type, 20-25 incl, node, ecc, argp, M, n, 26 rev
// number, 27 element set number. Type 4 (extended sets): the first-derivative field is the
// AGOM (m^2/kg) at 38, the B* field the B-term (m^2/kg) at 32; 2-4 stay 0.
// Text: 0 classification letter, 1-12 the designator padded with blanks.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/guard.h"
#include "saalengine/dllmain.h"
#include "saalengine/tle.h"
#include "tle/fields.h"

namespace {
using namespace saalengine::tle;

constexpr int kArraySize = 64;

// Reads the two lines into xa/xs, or records the first fault in `error`.
class LineReader {
 public:
  LineReader(const char* l1, const char* l2) : l1_(view_line(l1)), l2_(view_line(l2)) {
    null1_ = l1 == nullptr;
    null2_ = l2 == nullptr;
  }

  bool read(double* xa, char* xs) {
    if (!check_line(1, l1_, null1_) || !check_line(2, l2_, null2_)) return false;

    std::int64_t num1 = 0, num2 = 0;
    if (!read_satellite_number(l1_.cols(3, 7), &num1)) return field_error(1, 3, 7, "satellite number", l1_);
    if (!read_satellite_number(l2_.cols(3, 7), &num2)) return field_error(2, 3, 7, "satellite number", l2_);
    if (num1 != num2) {
      return fail("TleLinesToArray: satellite numbers differ: line 1 columns 3-7 '" +
                  std::string(l1_.cols(3, 7)) + "' (" + std::to_string(num1) +
                  "), line 2 columns 3-7 '" + std::string(l2_.cols(3, 7)) + "' (" +
                  std::to_string(num2) + ")");
    }

    // Line 1. The classification and the designator are text, copied as they stand; the
    // writer holds printable ASCII only there, so any other byte is refused.
    for (int c : {8, 10, 11, 12, 13, 14, 15, 16, 17}) {
      const auto b = static_cast<unsigned char>(l1_.col(c));
      if (b < 0x20 || b > 0x7e) {
        char buf[SAAL_TEXT_LEN + 1];
        std::snprintf(buf, sizeof buf,
                      "TleLinesToArray: line 1 column %d (%s): byte 0x%02X is not a printable "
                      "ASCII character",
                      c, c == 8 ? "classification" : "international designator", b);
        return fail(buf);
      }
    }
    std::int64_t yy = 0;
    double day = 0.0;
    if (!read_unsigned(l1_.cols(19, 20), false, &yy) || yy > 99 ||
        !read_decimal(l1_.cols(21, 32), false, &day)) {
      return field_error(1, 19, 32, "epoch", l1_);
    }
    // Day 1.0 is 1 January 00:00: the day must fall within the year, from day 1.0 to below
    // 366.0 (367.0 in a leap year). Day 0.x, the last hours of the year before, is refused:
    // no day of year is 0, and the writer would give that instant as a day of the year
    // before (57000.5 would be 1956-12-31 12:00, which no line holds).
    const int year = year_of_two_digits(static_cast<int>(yy));
    const std::int64_t jan1 = ds50_of_year_start(year);
    const std::int64_t days_in_year = ds50_of_year_start(year + 1) - jan1;
    if (!(day >= 1.0 && day < static_cast<double>(days_in_year + 1))) {
      char buf[SAAL_TEXT_LEN + 1];
      const std::string_view f = l1_.cols(19, 32);
      std::snprintf(buf, sizeof buf,
                    "TleLinesToArray: line 1 column 19-32 (epoch): day of year in '%.*s' is "
                    "outside year %d (1.0 to below %d.0)",
                    static_cast<int>(f.size()), f.data(), year, static_cast<int>(days_in_year + 1));
      return fail(buf);
    }
    // The two-digit years span 1957 to 2056, the years the writer writes.
    const double epoch = static_cast<double>(jan1 - 1) + day;
    double d1 = 0.0, d2 = 0.0, bfield = 0.0;
    if (!read_decimal(l1_.cols(34, 43), true, &d1)) return field_error(1, 34, 43, "first derivative", l1_);
    if (!read_exponent_field(l1_.cols(45, 52), &d2)) {
      return point_field_error(1, 45, 52, "second derivative", l1_, l1_.cols(46, 50));
    }
    if (!read_exponent_field(l1_.cols(54, 61), &bfield)) {
      return point_field_error(1, 54, 61, "B*", l1_, l1_.cols(55, 59));
    }
    const char tc = l1_.col(63);
    int type = 0;
    if (tc == '0' || tc == '2' || tc == '4' || tc == '6') type = tc - '0';
    else if (tc != ' ') {
      return fail(std::string("TleLinesToArray: line 1 column 63 (ephemeris type): unknown type '") +
                  tc + "' (expected 0, 2, 4, 6 or blank)");
    }
    std::int64_t elset = 0;
    if (!read_unsigned(l1_.cols(65, 68), true, &elset)) return field_error(1, 65, 68, "element set number", l1_);

    // Line 2.
    double incl = 0.0, node = 0.0, argp = 0.0, ma = 0.0, n = 0.0;
    std::int64_t ecc_digits = 0, revs = 0;
    if (!read_decimal(l2_.cols(9, 16), false, &incl)) return field_error(2, 9, 16, "inclination", l2_);
    if (!read_decimal(l2_.cols(18, 25), false, &node)) return field_error(2, 18, 25, "right ascension of the node", l2_);
    if (!read_point_digits(l2_.cols(27, 33), &ecc_digits)) {
      return point_field_error(2, 27, 33, "eccentricity", l2_, l2_.cols(27, 33));
    }
    if (!read_decimal(l2_.cols(35, 42), false, &argp)) return field_error(2, 35, 42, "argument of perigee", l2_);
    if (!read_decimal(l2_.cols(44, 51), false, &ma)) return field_error(2, 44, 51, "mean anomaly", l2_);
    if (!read_decimal(l2_.cols(53, 63), false, &n)) return field_error(2, 53, 63, "mean motion", l2_);
    if (!read_unsigned(l2_.cols(64, 68), true, &revs)) return field_error(2, 64, 68, "revolution number", l2_);
    if (!(incl >= 0.0 && incl <= kMaxInclination)) return range_error(2, 9, 16, "inclination", l2_, "0 to 180 deg");
    if (!(node >= 0.0 && node <= kMaxAngle)) {
      return range_error(2, 18, 25, "right ascension of the node", l2_, "0 to 360 deg");
    }
    if (!(argp >= 0.0 && argp <= kMaxAngle)) return range_error(2, 35, 42, "argument of perigee", l2_, "0 to 360 deg");
    if (!(ma >= 0.0 && ma <= kMaxAngle)) return range_error(2, 44, 51, "mean anomaly", l2_, "0 to 360 deg");
    // Above 0 as written: at least half a unit of the eighth decimal.
    if (!(n * 1.0e8 >= 0.5 && n < kMeanMotionLimit)) {
      return range_error(2, 53, 63, "mean motion", l2_, "above 0 and below 100 rev/day");
    }

    double out[kArraySize] = {0.0};
    out[0] = static_cast<double>(num1);
    out[1] = epoch;
    if (type == 4) {
      out[38] = d1;      // AGOM
      out[32] = bfield;  // B-term
    } else {
      out[2] = d1;
      out[3] = d2;
      out[4] = bfield;
    }
    out[5] = type;
    out[20] = incl;
    out[21] = node;
    out[22] = static_cast<double>(ecc_digits) / 1.0e7;
    out[23] = argp;
    out[24] = ma;
    out[25] = n;
    out[26] = static_cast<double>(revs);
    out[27] = static_cast<double>(elset);
    for (double v : out) {
      if (!std::isfinite(v)) return fail("TleLinesToArray: a field value is not a finite number");
    }

    std::memcpy(xa, out, sizeof out);
    xs[0] = l1_.col(8);
    for (int i = 0; i < 12; ++i) xs[1 + i] = i < 8 ? l1_.col(10 + i) : ' ';
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool fail(std::string msg) {
    error_ = std::move(msg);
    return false;
  }

  bool field_error(int line, int first, int last, const char* name, const LineView& v) {
    char buf[SAAL_TEXT_LEN + 1];
    const std::string_view f = v.cols(first, last);
    std::snprintf(buf, sizeof buf, "TleLinesToArray: line %d column %d-%d (%s): cannot read '%.*s'",
                  line, first, last, name, static_cast<int>(f.size()), f.data());
    return fail(buf);
  }

  // A field whose digits follow an implied decimal point: a blank among or after them (a
  // shifted field) is named as such, any other fault as for every field.
  bool point_field_error(int line, int first, int last, const char* name, const LineView& v,
                         std::string_view digits) {
    if (!blank_after_digit(digits)) return field_error(line, first, last, name, v);
    char buf[SAAL_TEXT_LEN + 1];
    const std::string_view f = v.cols(first, last);
    std::snprintf(buf, sizeof buf,
                  "TleLinesToArray: line %d column %d-%d (%s): cannot read '%.*s': a blank stands "
                  "among or after the digits of an implied decimal fraction (shifted field?)",
                  line, first, last, name, static_cast<int>(f.size()), f.data());
    return fail(buf);
  }

  bool range_error(int line, int first, int last, const char* name, const LineView& v,
                   const char* range) {
    char buf[SAAL_TEXT_LEN + 1];
    const std::string_view f = v.cols(first, last);
    std::snprintf(buf, sizeof buf, "TleLinesToArray: line %d column %d-%d (%s): '%.*s' is outside %s",
                  line, first, last, name, static_cast<int>(f.size()), f.data(), range);
    return fail(buf);
  }

  // Presence, length, line number, blank separators and check digit of one line.
  bool check_line(int line, const LineView& v, bool is_null) {
    char buf[SAAL_TEXT_LEN + 1];
    if (is_null) {
      std::snprintf(buf, sizeof buf, "TleLinesToArray: line %d is missing (NULL pointer)", line);
      return fail(buf);
    }
    if (v.length < kDataColumns) {
      std::snprintf(buf, sizeof buf,
                    "TleLinesToArray: line %d has %d characters; an element line needs at least %d",
                    line, v.length, kDataColumns);
      return fail(buf);
    }
    if (v.col(1) != '0' + line) {
      std::snprintf(buf, sizeof buf,
                    "TleLinesToArray: line %d column 1 (line number): expected '%d', found '%c'",
                    line, line, v.col(1));
      return fail(buf);
    }
    static const int kBlanks1[] = {2, 9, 18, 33, 44, 53, 62, 64};
    static const int kBlanks2[] = {2, 8, 17, 26, 34, 43, 52};
    const int* cols = line == 1 ? kBlanks1 : kBlanks2;
    const int count = line == 1 ? 8 : 7;
    for (int i = 0; i < count; ++i) {
      if (v.col(cols[i]) != ' ') {
        std::snprintf(buf, sizeof buf,
                      "TleLinesToArray: line %d column %d: expected the blank between two fields, "
                      "found '%c' (misaligned columns?)",
                      line, cols[i], v.col(cols[i]));
        return fail(buf);
      }
    }
    if (v.length >= kCheckColumn && v.col(kCheckColumn) != ' ') {
      const char c = v.col(kCheckColumn);
      const int sum = checksum(v.text, kDataColumns);
      if (c < '0' || c > '9' || c - '0' != sum) {
        std::snprintf(buf, sizeof buf,
                      "TleLinesToArray: line %d column 69 (check digit): '%c' does not match the "
                      "checksum %d of columns 1-68",
                      line, c, sum);
        return fail(buf);
      }
    }
    return true;
  }

  LineView l1_, l2_;
  bool null1_ = false, null2_ = false;
  std::string error_;
};

}  // namespace

extern "C" int TleLinesToArray(const char* line1, const char* line2, double xaTle[64],
                               char* xsTle) {
  if (xaTle) std::memset(xaTle, 0, kArraySize * sizeof(double));
  if (xsTle) std::memset(xsTle, 0, SAAL_TEXT_LEN + 1);
  if (xaTle == nullptr || xsTle == nullptr) {
    DllSetLastErrMsg("TleLinesToArray: NULL output array or text");
    return 1;
  }
  const int rc = saalengine::guarded("TleLinesToArray", [&] {
    LineReader reader(line1, line2);
    if (reader.read(xaTle, xsTle)) return 0;
    DllSetLastErrMsg(reader.error().c_str());
    return 1;
  });
  if (rc != 0) {
    std::memset(xaTle, 0, kArraySize * sizeof(double));
    std::memset(xsTle, 0, SAAL_TEXT_LEN + 1);
  }
  return rc;
}
