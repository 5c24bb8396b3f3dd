// TleGPArrayToLines: element array and text -> two element lines.
//
// Writes columns 1-68 of both lines in the published two-line element set layout (Hoots &
// Roehrich, Spacetrack Report No. 3, 1980; CelesTrak format notes), without check digits:
// the caller appends them. Array positions as read by TleLinesToArray: types 0 and 2 write
// positions 2, 3, 4 in the first-derivative, second-derivative and B* fields; type 4 writes
// the AGOM (position 38) in the first-derivative field, a zero second derivative and the
// B-term (position 32) in the B* field; type 6 writes positions 2, 3, 4 like types 0 and 2.
// Angles are rounded to 1e-4 deg (node, perigee and mean anomaly wrapped into [0, 360)),
// eccentricity to 1e-7, mean motion to 1e-8 rev/day, the epoch to 1e-8 day.
//
// Text: position 0 the classification letter ('U' when the text is empty or NULL), then
// the international designator, trimmed of blanks and cut to the 8 columns 10-17. A
// designator whose written columns would hold a byte other than printable ASCII (a
// character of another script, or one cut in the middle of its bytes) is refused like a
// field that does not fit.
//
// A field whose value cannot be written (the ranges of tle/fields.h, which are the
// reader's) is filled with '*' (so that reading the line back fails; a refused designator
// reads back as '*' characters) and the last error names the first such field, its value, columns and range; the last error is not touched
// otherwise. Every line written without '*' reads back with TleLinesToArray.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/guard.h"
#include "saalengine/dllmain.h"
#include "saalengine/tle.h"
#include "tle/fields.h"
#include "tle/format.h"

namespace {
using namespace saalengine::tle;

constexpr int kColumns = 68;

// Records the first field that did not fit.
struct FieldLog {
  char first[SAAL_TEXT_LEN + 1] = {0};
  void check(bool ok, int line, int c0, int c1, const char* name, double v, const char* range) {
    if (ok || first[0] != '\0') return;
    std::snprintf(first, sizeof first,
                  "TleGPArrayToLines: %s %.17g does not fit line %d columns %d-%d (%s)", name, v,
                  line, c0, c1, range);
  }
};

// Column c (1-based) of a line buffer.
char* at(char* line, int c) { return line + c - 1; }

// False (columns 10-17 filled with '*') for a designator that is not printable ASCII.
bool put_text_fields(const char* xs, char* l1) {
  char cls = 'U';
  const char* des = "";
  std::size_t des_len = 0;
  if (xs != nullptr && xs[0] != '\0') {
    if (xs[0] >= 0x20 && xs[0] < 0x7f) cls = xs[0];
    des = xs + 1;
    des_len = strnlen(des, SAAL_TEXT_LEN - 1);
    while (des_len > 0 && des[0] == ' ') ++des, --des_len;
    while (des_len > 0 && des[des_len - 1] == ' ') --des_len;
    if (des_len > 8) des_len = 8;
  }
  *at(l1, 8) = cls;
  for (std::size_t i = 0; i < des_len; ++i) {
    const auto c = static_cast<unsigned char>(des[i]);
    if (c < 0x20 || c > 0x7e) {
      std::memset(at(l1, 10), '*', 8);
      return false;
    }
  }
  std::memcpy(at(l1, 10), des, des_len);
  return true;
}

void write_lines(const double* xa, const char* xsTle, char* line1, char* line2) {
  char l1[kColumns + 1], l2[kColumns + 1];
  std::memset(l1, ' ', kColumns);
  std::memset(l2, ' ', kColumns);
  l1[kColumns] = l2[kColumns] = '\0';
  FieldLog log;

  const double type = xa[5];
  const bool xp = type == 4.0;
  const double d1 = xp ? xa[38] : xa[2];
  const double d2 = xp ? 0.0 : xa[3];
  const double bf = xp ? xa[32] : xa[4];
  const char* kNumber = "0 to 339999";
  const char* kExponent = "magnitude below 0.999995e9";
  const char* kCount = "a count from 0, written modulo the field";

  *at(l1, 1) = '1';
  log.check(put_satellite_number(at(l1, 3), xa[0]), 1, 3, 7, "satellite number", xa[0], kNumber);
  if (!put_text_fields(xsTle, l1) && log.first[0] == '\0') {
    std::snprintf(log.first, sizeof log.first,
                  "TleGPArrayToLines: designator does not fit line 1 columns 10-17 (printable "
                  "ASCII characters)");
  }
  log.check(put_epoch(at(l1, 19), xa[1]), 1, 19, 32, "epoch (ds50 UTC)", xa[1],
            "years 1957 to 2056");
  log.check(put_first_derivative(at(l1, 34), d1), 1, 34, 43,
            xp ? "AGOM" : "first derivative field", d1,
            "what 10 columns hold: -999999999 to 9999999999");
  log.check(put_exponent_field(at(l1, 45), d2), 1, 45, 52, "second derivative field", d2, kExponent);
  log.check(put_exponent_field(at(l1, 54), bf), 1, 54, 61, xp ? "B-term" : "B*", bf, kExponent);
  if (type == 0.0 || type == 2.0 || type == 4.0 || type == 6.0) {
    *at(l1, 63) = static_cast<char>('0' + static_cast<int>(type));
  } else {
    *at(l1, 63) = '*';
    log.check(false, 1, 63, 63, "ephemeris type", type, "0, 2, 4 or 6");
  }
  log.check(put_count(at(l1, 65), 4, xa[27]), 1, 65, 68, "element set number", xa[27], kCount);

  *at(l2, 1) = '2';
  log.check(put_satellite_number(at(l2, 3), xa[0]), 2, 3, 7, "satellite number", xa[0], kNumber);
  log.check(put_fixed(at(l2, 9), 8, 4, xa[20], 0.0, kMaxInclination), 2, 9, 16, "inclination",
            xa[20], "0 to 180 deg");
  log.check(put_angle(at(l2, 18), xa[21]), 2, 18, 25, "node", xa[21], "a finite angle");
  log.check(put_eccentricity(at(l2, 27), xa[22]), 2, 27, 33, "eccentricity", xa[22],
            "0 to 0.99999995");
  log.check(put_angle(at(l2, 35), xa[23]), 2, 35, 42, "argument of perigee", xa[23],
            "a finite angle");
  log.check(put_angle(at(l2, 44), xa[24]), 2, 44, 51, "mean anomaly", xa[24], "a finite angle");
  log.check(put_fixed(at(l2, 53), 11, 8, xa[25], 1.0e-8, kMeanMotionLimit - 1.0e-8), 2, 53, 63,
            "mean motion", xa[25], "above 0 and below 100 rev/day");
  log.check(put_count(at(l2, 64), 5, xa[26]), 2, 64, 68, "revolution number", xa[26], kCount);

  std::memcpy(line1, l1, kColumns + 1);
  std::memcpy(line2, l2, kColumns + 1);
  if (log.first[0] != '\0') DllSetLastErrMsg(log.first);
}

}  // namespace

extern "C" void TleGPArrayToLines(const double xaTle[64], const char* xsTle, char* line1,
                                  char* line2) {
  if (line1 == nullptr || line2 == nullptr || xaTle == nullptr) {
    if (line1) line1[0] = '\0';
    if (line2) line2[0] = '\0';
    DllSetLastErrMsg("TleGPArrayToLines: NULL element array or line buffer");
    return;
  }
  const int rc = saalengine::guarded("TleGPArrayToLines", [&] {
    write_lines(xaTle, xsTle, line1, line2);
    return 0;
  });
  if (rc != 0) line1[0] = line2[0] = '\0';
}
